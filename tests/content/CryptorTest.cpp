/*
 * Checks Cryptor against ciphertexts built separately with OpenSSL and against published vectors,
 * then through round trips over files in a temporary directory. File data is deciphered in counter
 * mode with a key that travels wrapped under the master key, next to its initial counter, in one
 * Base64 text. The fixture installs a known master key before each test and clears it afterwards,
 * because the key and the environment variables outlive a single test. Failure cases check both
 * the result and the logged reason.
 */
#include "content/crypto/Cryptor.h"

#include "../foundation/LogCapture.h"
#include "ContentTestSupport.h"
#include "engine/prefs/Base64.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <openssl/evp.h>
#include <string>
#include <thread>
#include <vector>

namespace podium {
namespace {

using Bytes = std::vector<uint8_t>;

// Reads two digits per byte and drops an odd last digit: "0A1" gives the single byte 0x0A.
Bytes FromHex(std::string_view hex)
{
    Bytes bytes;
    for (size_t index = 0; index + 1 < hex.size(); index += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(index, 2)), nullptr, 16)));
    return bytes;
}

// Bytes is an alias of std::vector, so argument-dependent lookup does not find this operator; it
// is visible only to code inside this namespace. Taking left by value leaves the caller's operand
// unchanged.
Bytes operator+(Bytes left, const Bytes& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// The RFC 3394 example of a 256-bit key wrapped under a 256-bit key-encryption key (section 4.6).
const Bytes Kek = FromHex("000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F");
// The plain file key that Wrapped holds; tests use it to compute the expected keystream
// themselves.
const Bytes KeyData = FromHex("00112233445566778899AABBCCDDEEFF000102030405060708090A0B0C0D0E0F");
// 40 bytes: the 32 of the key plus the 8 that key wrapping adds for its integrity check.
const Bytes Wrapped
    = FromHex("28C9F404C4B810F4CBCCB35CFB87F8263F5786E2D80ED326CBC7F0E71A99F43BFB988B9B7A02DD21");

// AES-256 of one block, computed by the test itself so that the counter arithmetic is checked
// against an independent construction, not against OpenSSL's CTR mode.
Bytes EncryptBlock(const Bytes& key, const Bytes& block)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_256_ecb(), nullptr, key.data(), nullptr);
    // With padding off, 16 bytes in give exactly 16 out from the update call, so no final call is
    // needed and out cannot overflow.
    EVP_CIPHER_CTX_set_padding(context, 0);
    Bytes out(16);
    int written = 0;
    EVP_EncryptUpdate(context, out.data(), &written, block.data(), 16);
    EVP_CIPHER_CTX_free(context);
    return out;
}

// Enciphers successive counter values and cuts the result to length: 85 bytes take six blocks, 96
// bytes, of which the last 11 are dropped. The counter is a copy, so the caller can reuse its own.
Bytes Keystream(const Bytes& key, Bytes counter, size_t length)
{
    Bytes stream;
    while (stream.size() < length) {
        stream = stream + EncryptBlock(key, counter);
        // Adds one to the counter as a big-endian number. The loop moves left only while a byte
        // has wrapped to 0, so ...00FF becomes ...0100; when all sixteen bytes wrap, index reaches
        // -1 and the counter is zero.
        for (int index = 15; index >= 0 && ++counter[static_cast<size_t>(index)] == 0; --index) { }
    }
    stream.resize(length);
    return stream;
}

// Makes the wrapped form of a key for tests that need another key or another master key than the
// constants. The buffer is fixed at 40 bytes, so the key may have at most 32.
Bytes WrapUnder(const Bytes& kek, const Bytes& key)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // OpenSSL refuses to initialise a wrap cipher through this interface unless the flag is set
    // first. The null initial value below selects the standard one.
    EVP_CIPHER_CTX_set_flags(context, EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
    EVP_EncryptInit_ex(context, EVP_aes_256_wrap(), nullptr, kek.data(), nullptr);
    Bytes out(40);
    int written = 0;
    int finalWritten = 0;
    EVP_EncryptUpdate(context, out.data(), &written, key.data(), static_cast<int>(key.size()));
    EVP_EncryptFinal_ex(context, out.data() + written, &finalWritten);
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<size_t>(written + finalWritten));
    return out;
}

// Builds the key text Cryptor expects: 40 wrapped bytes, then the 16 of the counter. The order
// matters, since the 56 bytes carry no markers to tell the parts apart.
std::string Meta(const Bytes& wrapped, const Bytes& counter)
{
    return engine::Base64::Encode(std::span<const uint8_t>(wrapped + counter));
}

Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Replaces a file that already exists, which lets loops reuse one name. The unnamed stream is
// closed before the path is returned, so the file can be read at once.
std::string WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// Gives 7, 138, 13 and so on. As 131 is odd, any 256 neighbouring bytes all differ, so shifted or
// swapped data shows up in a comparison.
Bytes Pattern(size_t length)
{
    Bytes bytes(length);
    for (size_t index = 0; index < length; ++index)
        bytes[index] = static_cast<uint8_t>((index * 131 + 7) & 0xFF);
    return bytes;
}

// Starts each test with Kek as the master key and neither variable set, so the environment of the
// machine has no influence. A failed assertion in SetUp skips the test body.
class CryptorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::unsetenv(Cryptor::MasterKeyVariable);
        ::unsetenv(Cryptor::MasterKeyFileVariable);
        ASSERT_TRUE(Cryptor::SetMasterKey(Kek));
    }
    void TearDown() override
    {
        Cryptor::ClearMasterKey();
        ::unsetenv(Cryptor::MasterKeyVariable);
        ::unsetenv(Cryptor::MasterKeyFileVariable);
    }
    // As a member it exists before SetUp and is removed only after TearDown.
    testing::TempCacheDir _dir;
};

TEST_F(CryptorTest, UnwrapsTheFileKeyAndCarriesTheCounterThroughAllSixteenBytes)
{
    const Bytes counters[] = {
        FromHex("000102030405060708090A0B0C0D0E0F"),
        FromHex("00000000FFFFFFFFFFFFFFFFFFFFFFFE"), // Carry out of the low 32 and 64 bits.
        FromHex("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFE"), // Wraps around the whole block.
    };
    for (const auto& counter : counters) {
        SCOPED_TRACE(::testing::PrintToString(counter));
        // Counter mode XORs data with the keystream, so deciphering zeros yields the keystream
        // itself. With the second counter, the third block is the first to need the carry into
        // byte 3.
        Bytes data(85, 0); // Five whole blocks and a partial one.
        Cryptor::DecryptAesCtr(Meta(Wrapped, counter), data);
        EXPECT_EQ(data, Keystream(KeyData, counter, 85));
    }
}

TEST_F(CryptorTest, DecipheresTheStandardCounterModeVector)
{
    // NIST SP 800-38A, F.5.6 CTR-AES256.Decrypt, with the file key wrapped under the master key.
    const Bytes key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const Bytes counter = FromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
    Bytes data = FromHex("601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c5"
                         "2b0930daa23de94ce87017ba2d84988ddfc9c58db67aada613c2dd08457941a6");
    const std::string meta = Meta(WrapUnder(Kek, key), counter);
    // 40 + 16 = 56 bytes, which Base64 writes as 19 groups of four characters.
    EXPECT_EQ(meta.size(), 76u);
    // A range inside the data: the prefix stays, the rest is deciphered with the keystream's start.
    Bytes prefixed = Bytes { 9, 9, 9 } + data;
    // The offset selects where deciphering begins in the data but does not advance the counter:
    // byte 3 is combined with keystream byte 0. Both calls therefore give the same plaintext.
    Cryptor::DecryptAesCtr(meta, prefixed, 3, static_cast<int64_t>(data.size()));
    Cryptor::DecryptAesCtr(meta, data);
    const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    EXPECT_EQ(data, plain);
    EXPECT_EQ(prefixed, Bytes({ 9, 9, 9 }) + plain);

    // Bytes beyond the 56 used are ignored.
    Bytes again = FromHex("601ec313775789a5b7a7f504bbf3d228");
    Cryptor::DecryptAesCtr(
        engine::Base64::Encode(std::span<const uint8_t>(WrapUnder(Kek, key) + counter + Bytes { 1, 2, 3 })),
        again);
    EXPECT_EQ(again, Bytes(plain.begin(), plain.begin() + 16));
}

// Each row breaks one condition: the text encoding, the length (the wrapped key without its
// counter), the master key, and the range, where 60 + 10 passes the end of 64 bytes. The data must
// be untouched even when the failure is found after the key text has been parsed.
TEST_F(CryptorTest, FailuresLeaveTheDataAsItWasAndSayWhy)
{
    const Bytes original = Pattern(64);
    struct Case {
        const char* name;
        std::string meta;
        int64_t offset;
        int64_t length;
        const char* logged;
    };
    const Bytes counter(16, 0);
    const Case cases[] = {
        { "not Base64", "!!not base64!!", 0, 0, "[Cryptor] The file key text is not Base64" },
        { "shorter than 56 bytes", engine::Base64::Encode(std::span<const uint8_t>(Wrapped)), 0, 0,
            "[Cryptor] The file key text holds 40 bytes, expected 56" },
        { "wrong master key", Meta(WrapUnder(FromHex(std::string(64, 'a')), KeyData), counter), 0, 0,
            "[Cryptor] The file key does not unwrap under the master key" },
        { "range outside the data", Meta(Wrapped, counter), 60, 10,
            "[Cryptor] Range [60, 10] is outside 64 bytes" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Captured anew for each row, so a message from one case cannot satisfy the next.
        testing::LogCapture log;
        Bytes data = original;
        Cryptor::DecryptAesCtr(test.meta, data, test.offset, test.length);
        EXPECT_EQ(data, original);
        EXPECT_TRUE(log.Contains(test.logged));
        for (const auto& line : log.Lines())
            EXPECT_EQ(line.text.find(test.meta), std::string::npos) << "key texts are never logged";
    }
}

TEST_F(CryptorTest, MediaKeyOfTheCbcFormat)
{
    // A media key text made with the cipher directly: initial value, then the padded ciphertext.
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes mediaKey = FromHex("00112233445566778899aabbccddeeff0123456789");
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, Kek.data(), iv.data());
    // Padding adds between 1 and 16 bytes, so one extra block is enough: the 21 bytes here become
    // 32.
    Bytes cipher(mediaKey.size() + 16);
    int written = 0;
    int finalWritten = 0;
    EVP_EncryptUpdate(context, cipher.data(), &written, mediaKey.data(), static_cast<int>(mediaKey.size()));
    EVP_EncryptFinal_ex(context, cipher.data() + written, &finalWritten);
    EVP_CIPHER_CTX_free(context);
    cipher.resize(static_cast<size_t>(written + finalWritten));
    const std::string text = engine::Base64::Encode(std::span<const uint8_t>(iv + cipher));

    EXPECT_EQ(Cryptor::DecryptBase64(text), mediaKey);
    EXPECT_EQ(Cryptor::DecryptBase64(Cryptor::EncryptToBase64(mediaKey)), mediaKey);
    // 16 bytes of initial value and 32 of padded ciphertext, 48 for a 21-byte key.
    EXPECT_EQ(Cryptor::GetCryptSize(static_cast<int64_t>(mediaKey.size())),
        static_cast<int64_t>((iv + cipher).size()));

    testing::LogCapture log;
    EXPECT_EQ(Cryptor::DecryptBase64("%%%"), std::nullopt);
    EXPECT_TRUE(log.Contains("[ERROR] [Cryptor] The media key text is not Base64"));
    EXPECT_EQ(Cryptor::DecryptBase64(engine::Base64::Encode(std::span<const uint8_t>(iv))), std::nullopt)
        << "an initial value without ciphertext";
    EXPECT_EQ(Cryptor::DecryptBase64("AAAA"), std::nullopt) << "fewer than 16 bytes";
    Bytes damaged = iv + cipher;
    // Changing the last ciphertext byte garbles the whole final block, padding included, and the
    // padding check is what rejects it. Garbled padding can be valid by chance, but all inputs are
    // fixed, so the outcome is the same on every run.
    damaged.back() ^= 0x01;
    EXPECT_EQ(
        Cryptor::DecryptBase64(engine::Base64::Encode(std::span<const uint8_t>(damaged))), std::nullopt);
}

TEST_F(CryptorTest, MasterKeyComesOnlyFromConfiguration)
{
    const Bytes mediaKey = Pattern(20);
    // Enciphered while the fixture's key is still set; the steps below recover this text through
    // other sources of the same key.
    const std::string text = Cryptor::EncryptToBase64(mediaKey);
    Cryptor::ClearMasterKey();
    EXPECT_FALSE(Cryptor::HasMasterKey());
    {
        testing::LogCapture log;
        EXPECT_EQ(Cryptor::DecryptBase64(text), std::nullopt);
        EXPECT_TRUE(log.Contains("[Cryptor] The content master key is not configured"));
    }

    const std::string hex = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
    ::setenv(Cryptor::MasterKeyVariable, hex.c_str(), 1);
    EXPECT_EQ(Cryptor::DecryptBase64(text), mediaKey);

    ::unsetenv(Cryptor::MasterKeyVariable);
    // Creates the file empty to get its path as a string; the next line fills it. The key is in
    // Base64 with a newline at the end, so reading it must tolerate both.
    const auto keyFile = WriteFile(_dir.root() / "master.key", {});
    std::ofstream(keyFile) << engine::Base64::Encode(std::span<const uint8_t>(Kek)) << "\n";
    ::setenv(Cryptor::MasterKeyFileVariable, keyFile.c_str(), 1);
    EXPECT_EQ(Cryptor::DecryptBase64(text), mediaKey);

    ::setenv(Cryptor::MasterKeyVariable, "tooshort", 1);
    testing::LogCapture log;
    // The file variable still points to a good key, so this also checks that a malformed variable
    // fails the call and does not fall back to the file or to a key used earlier.
    EXPECT_EQ(Cryptor::DecryptBase64(text), std::nullopt);
    EXPECT_FALSE(log.Contains("tooshort"));
    // A key must be 32 bytes: 31 are refused, and so is a text far too short for one.
    EXPECT_FALSE(Cryptor::SetMasterKey(Bytes(31, 0)));
    EXPECT_FALSE(Cryptor::SetMasterKeyText("0011"));
}

TEST_F(CryptorTest, ImagesAreDecipheredFromTheirDataOffsetForAtMostOneMebibyte)
{
    // A JPEG whose scan data starts at byte 120, 300 bytes long.
    Bytes jpeg { 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 114 };
    // The segment length 114 counts its own two bytes but not the marker, so the segment ends at 2
    // + 2 + 114 = 118. The two bytes of the scan marker bring the data to 120.
    jpeg.resize(2 + 2 + 114, 0x33);
    jpeg = jpeg + Bytes { 0xFF, 0xDA };
    ASSERT_EQ(jpeg.size(), 120u);
    jpeg = jpeg + Pattern(180);
    struct Case {
        const char* name;
        Bytes plain;
        size_t offset;
        size_t enciphered;
    };
    // The name doubles as the file extension. The first row has a header to skip, the second is
    // enciphered from its first byte, and the third exceeds the limit by 100 bytes, which must
    // stay plain.
    const Case cases[] = {
        { "jpg", jpeg, 120, 180 },
        { "bin", Pattern(300), 0, 300 },
        { "dat", Pattern(Cryptor::FILE_CHUNK_SIZE + 100), 0, Cryptor::FILE_CHUNK_SIZE },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto plainPath = WriteFile(_dir.root() / (std::string("plain.") + test.name), test.plain);
        const auto cipherPath = (_dir.root() / (std::string("cipher.") + test.name)).string();
        const auto meta = Cryptor::EncryptImage(plainPath, cipherPath);
        ASSERT_TRUE(meta.has_value());
        const Bytes cipher = ReadFile(cipherPath);
        ASSERT_EQ(cipher.size(), test.plain.size());
        // Three comparisons split the file: the part before the offset and the part after the end
        // equal the plaintext, while the part between must differ somewhere.
        EXPECT_TRUE(std::equal(
            cipher.begin(), cipher.begin() + static_cast<std::ptrdiff_t>(test.offset), test.plain.begin()));
        const size_t end = test.offset + test.enciphered;
        EXPECT_TRUE(std::equal(cipher.begin() + static_cast<std::ptrdiff_t>(end), cipher.end(),
            test.plain.begin() + static_cast<std::ptrdiff_t>(end)));
        EXPECT_FALSE(std::equal(cipher.begin() + static_cast<std::ptrdiff_t>(test.offset),
            cipher.begin() + static_cast<std::ptrdiff_t>(end),
            test.plain.begin() + static_cast<std::ptrdiff_t>(test.offset)));
        // DecryptImage gets no offset and has to find it in the enciphered file, which works
        // because the header was left plain.
        EXPECT_EQ(Cryptor::DecryptImage(cipherPath, *meta), test.plain);
    }
}

TEST_F(CryptorTest, ImageEdgeCases)
{
    // The scan marker is the last thing in the file, so the data would start at its end and there
    // is nothing to decipher. That gives no result, unlike the file without image data further
    // down, which is returned as read.
    const Bytes scanAtEnd { 0xFF, 0xD8, 0xFF, 0xDA };
    const auto atEnd = WriteFile(_dir.root() / "end.jpg", scanAtEnd);
    const Bytes counter(16, 1);
    const std::string meta = Meta(Wrapped, counter);
    EXPECT_EQ(Cryptor::DecryptImage(atEnd, meta), std::nullopt);
    EXPECT_EQ(Cryptor::DecryptImage("", meta), std::nullopt);
    EXPECT_EQ(Cryptor::DecryptImage(atEnd, ""), std::nullopt);
    EXPECT_EQ(Cryptor::DecryptImage((_dir.root() / "missing.jpg").string(), meta), std::nullopt);

    // No image data found: the bytes come back as read, and the failure is logged.
    const Bytes noData { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0xFF, 0xFF, 0xFF, 0xF4, 'I', 'D',
        'A', 'T' };
    // The chunk length 0xFFFFFFF4 goes far beyond this 16-byte file. Adding the 12 bytes of
    // length, type and checksum in 32 bits would wrap to 0, so the size must be checked without
    // such an overflow.
    const auto crafted = WriteFile(_dir.root() / "crafted.png", noData);
    testing::LogCapture log;
    EXPECT_EQ(Cryptor::DecryptImage(crafted, meta), noData);
    EXPECT_TRUE(log.Contains("[ERROR] [Cryptor] No image data found in [" + crafted + "]"));
}

TEST_F(CryptorTest, ModelFilesAreDecipheredWholeOrByHeadAndTail)
{
    const int64_t half = Cryptor::FILE_CHUNK_SIZE / 2;
    // Covers both sides of the limit: a file of exactly FILE_CHUNK_SIZE is enciphered whole, while
    // one byte more switches to head and tail and leaves a single plain byte in the middle.
    for (const int64_t size : { int64_t { 1000 }, Cryptor::FILE_CHUNK_SIZE, Cryptor::FILE_CHUNK_SIZE + 1,
             3 * Cryptor::FILE_CHUNK_SIZE }) {
        SCOPED_TRACE(size);
        const Bytes plain = Pattern(static_cast<size_t>(size));
        const auto plainPath = WriteFile(_dir.root() / "model.glb", plain);
        const auto cipherPath = (_dir.root() / "model.enc").string();
        const auto meta = Cryptor::EncryptZip(plainPath, cipherPath);
        ASSERT_TRUE(meta.has_value());
        const Bytes cipher = ReadFile(cipherPath);
        if (size > Cryptor::FILE_CHUNK_SIZE) {
            // The middle stays plain; head and tail form one keystream.
            EXPECT_TRUE(std::equal(cipher.begin() + half, cipher.end() - half, plain.begin() + half));
            // Joining the two halves and deciphering them in one call succeeds only if the tail
            // continues the keystream where the head stopped, with no counter steps for the
            // skipped middle.
            Bytes joined(cipher.begin(), cipher.begin() + half);
            joined.insert(joined.end(), cipher.end() - half, cipher.end());
            Cryptor::DecryptAesCtr(*meta, joined);
            Bytes expected(plain.begin(), plain.begin() + half);
            expected.insert(expected.end(), plain.end() - half, plain.end());
            EXPECT_EQ(joined, expected);
        } else {
            EXPECT_NE(cipher, plain);
        }
        EXPECT_EQ(Cryptor::DecryptZip(cipherPath, *meta), plain);
    }
    EXPECT_EQ(Cryptor::DecryptZip((_dir.root() / "missing").string(), "x"), std::nullopt);
}

TEST_F(CryptorTest, CallsOnManyThreadsAtOnceShareNothing)
{
    const Bytes plain = Pattern(200000);
    const auto plainPath = WriteFile(_dir.root() / "shared.bin", plain);
    const auto cipherPath = (_dir.root() / "shared.enc").string();
    const auto meta = Cryptor::EncryptImage(plainPath, cipherPath);
    ASSERT_TRUE(meta.has_value());
    std::atomic<int> matches { 0 };
    {
        // The inner scope ends the jthreads' lifetime, and their destructors join. All rounds are
        // thus finished before matches is read, and the references captured by the workers stay
        // valid.
        std::vector<std::jthread> workers;
        for (int index = 0; index < 6; ++index) {
            workers.emplace_back([&] {
                for (int round = 0; round < 5; ++round) {
                    if (Cryptor::DecryptImage(cipherPath, *meta) == plain)
                        ++matches;
                }
            });
        }
    }
    // Six workers with five rounds each; a single wrong result lowers the count.
    EXPECT_EQ(matches.load(), 30);
}

TEST_F(CryptorTest, OlderFormatsStayReadable)
{
    const Bytes plain = Pattern(5000);
    const auto path = WriteFile(_dir.root() / "old.bin", plain);
    const auto chunked = Cryptor::CryptFileChunkOLD(path);
    ASSERT_TRUE(chunked.has_value());
    // The enciphered copy is 32 bytes longer than its source and is reached through the returned
    // path.
    EXPECT_EQ(ReadFile(*chunked).size(), 5000u + 32u);
    EXPECT_EQ(Cryptor::DecryptFileChunkOLD(*chunked), plain);
    const auto small = WriteFile(_dir.root() / "small.bin", Pattern(100));
    // A file this small is not enciphered: the same path comes back, and deciphering returns its
    // bytes unchanged.
    EXPECT_EQ(Cryptor::CryptFileChunkOLD(small), small);
    EXPECT_EQ(Cryptor::DecryptFileChunkOLD(small), Pattern(100));
    // A missing file gives empty data here, so a caller cannot tell it from an empty file by the
    // result alone.
    EXPECT_TRUE(Cryptor::DecryptFileChunkOLD((_dir.root() / "missing").string()).empty());
}

} // namespace
} // namespace podium
