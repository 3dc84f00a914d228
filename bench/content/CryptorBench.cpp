// AES-256-CTR over a 256 MiB buffer: through Cryptor (key unwrap, then one in-place pass) and through a
// bare OpenSSL EVP pass with the same key, side by side. run.sh adds `openssl enc` over the same bytes.

#include "content/crypto/Cryptor.h"
#include "engine/prefs/Base64.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <openssl/evp.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t BufferSize = size_t { 256 } << 20;

const Bytes& MasterKey()
{
    static const Bytes key(32, 0x42);
    return key;
}

// A per-file key text made once, so every pass uses the same file key.
struct Fixture {
    std::string meta;
    Bytes fileKey;
    Bytes counter;
    Bytes buffer;

    Fixture()
        : buffer(BufferSize, 0x5A)
    {
        podium::Cryptor::SetMasterKey(MasterKey());
        Bytes probe(64, 0);
        meta = *podium::Cryptor::EncryptAesCtr(probe);
        // Recover the plain file key from the text for the bare pass.
        const Bytes text = *engine::Base64::Decode(meta);
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        EVP_CIPHER_CTX_set_flags(context, EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
        EVP_DecryptInit_ex(context, EVP_aes_256_wrap(), nullptr, MasterKey().data(), nullptr);
        fileKey.resize(40);
        int written = 0;
        int finalWritten = 0;
        EVP_DecryptUpdate(context, fileKey.data(), &written, text.data(), 40);
        EVP_DecryptFinal_ex(context, fileKey.data() + written, &finalWritten);
        EVP_CIPHER_CTX_free(context);
        fileKey.resize(static_cast<size_t>(written + finalWritten));
        counter.assign(text.begin() + 40, text.begin() + 56);
        if (const char* path = std::getenv("PODIUM_BENCH_CTR_FILE")) {
            // The same bytes, key and counter for `openssl enc`.
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(buffer.data()),
                    static_cast<std::streamsize>(buffer.size()));
            std::FILE* keys = std::fopen((std::string(path) + ".keys").c_str(), "w");
            for (uint8_t byte : fileKey)
                std::fprintf(keys, "%02x", byte);
            std::fprintf(keys, " ");
            for (uint8_t byte : counter)
                std::fprintf(keys, "%02x", byte);
            std::fprintf(keys, "\n");
            std::fclose(keys);
        }
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void CryptorDecryptAesCtr(benchmark::State& state)
{
    auto& fixture = Shared();
    for (auto _ : state) {
        podium::Cryptor::DecryptAesCtr(fixture.meta, fixture.buffer);
        benchmark::DoNotOptimize(fixture.buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BufferSize));
}

void BareEvpAesCtr(benchmark::State& state)
{
    auto& fixture = Shared();
    for (auto _ : state) {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(
            context, EVP_aes_256_ctr(), nullptr, fixture.fileKey.data(), fixture.counter.data());
        int written = 0;
        EVP_EncryptUpdate(
            context, fixture.buffer.data(), &written, fixture.buffer.data(), static_cast<int>(BufferSize));
        EVP_EncryptFinal_ex(context, fixture.buffer.data() + written, &written);
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(fixture.buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BufferSize));
}

// Interleaved registration so both runs see the same machine state.
BENCHMARK(BareEvpAesCtr)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(CryptorDecryptAesCtr)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
