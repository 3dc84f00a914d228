/*
 * Checks the multipart body that MultipartFormDataStream writes to a plain output stream, along
 * with its length calculation, progress reports, cancellation and disposal. Most tests go through
 * Serialise, which copies a form under a fixed boundary and compares the returned total with
 * CalculateContentLength, so the two ways of getting the length are held together. The tests
 * depend on a small buffer to split short files into several chunks.
 */
#include "content/transfer/MultipartFormDataStream.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace podium {
namespace {

constexpr const char* Boundary = "----Boundary0123456789abcdef0123456789abcdef";

// The default buffer of 4 bytes makes even a tiny file cross chunk borders: ten bytes go out as 4,
// 4 and 2. The body can be read as soon as CopyToAsync returns.
std::string Serialise(const MultipartFormDataStream& form, std::stop_token token = {},
    std::vector<std::pair<int64_t, int64_t>>* progress = nullptr, int32_t bufferSize = 4)
{
    std::ostringstream body;
    const int64_t total = form.CopyToAsync(
        body, Boundary,
        [&](int64_t sent, int64_t all) {
            if (progress)
                progress->emplace_back(sent, all);
        },
        token, bufferSize);
    EXPECT_EQ(total, form.CalculateContentLength(Boundary));
    return body.str();
}

} // namespace

TEST(MultipartFormDataStreamSerialise, EmptyFormIsTheClosingLineAlone)
{
    MultipartFormDataStream form;
    EXPECT_EQ(Serialise(form), std::string("--") + Boundary + "--\r\n");
    // The 6 is two dashes before the boundary, two after it and the line break, so the
    // 44-character boundary gives 50 bytes.
    EXPECT_EQ(form.CalculateContentLength(Boundary), static_cast<int64_t>(std::string(Boundary).size() + 6));
}

TEST(MultipartFormDataStreamSerialise, TextThenFilePartsInOrderWithExactLength)
{
    testsupport::TempDir dir;
    const auto first = dir.WriteFile("first.bin", "0123456789");
    const auto second = dir.WriteFile("nested/second.txt", "xyz");
    MultipartFormDataStream form;
    form.AddFile("file0", first, std::string("a/b.mp4"), "application/octet-stream");
    form.AddField("app", "ZADUVU_VIEWER");
    // Without a given name the part uses the last component of the path, so the `nested` folder
    // does not appear in the body.
    form.AddFile("file1", second, std::nullopt, "text/plain");
    form.AddField("data", "{\"id\":7}");

    std::vector<std::pair<int64_t, int64_t>> progress;
    const std::string body = Serialise(form, {}, &progress);
    const std::string b = std::string("--") + Boundary;
    // Text parts have no Content-Type line here, unlike the bodies expected in HttpPostTest.cpp,
    // so the two expected texts are not interchangeable.
    const std::string expected = b
        + "\r\nContent-Disposition: form-data; name=\"app\"\r\n\r\nZADUVU_VIEWER\r\n" + b
        + "\r\nContent-Disposition: form-data; name=\"data\"\r\n\r\n{\"id\":7}\r\n" + b
        + "\r\nContent-Disposition: form-data; name=\"file0\"; filename=\"a/b.mp4\"\r\n"
          "Content-Type: application/octet-stream\r\n\r\n0123456789\r\n"
        + b
        + "\r\nContent-Disposition: form-data; name=\"file1\"; filename=\"second.txt\"\r\n"
          "Content-Type: text/plain\r\n\r\nxyz\r\n"
        + b + "--\r\n";
    EXPECT_EQ(body, expected);
    ASSERT_FALSE(progress.empty());
    // The final report includes the closing line and matches the body size exactly, where the
    // total that HttpPost reports is an estimate.
    EXPECT_EQ(progress.back().first, progress.back().second);
    EXPECT_EQ(progress.back().second, static_cast<int64_t>(expected.size()));
    for (size_t index = 1; index < progress.size(); ++index)
        EXPECT_GT(progress[index].first, progress[index - 1].first);
}

TEST(MultipartFormDataStreamSerialise, QuotesAndLineBreaksInNamesCannotForgeParts)
{
    testsupport::TempDir dir;
    const auto file = dir.WriteFile("f", "1");
    MultipartFormDataStream form;
    // A bare quote would end the name early and a bare line break would begin a new header line.
    // Both are percent-encoded: the quote as %22, carriage return and line feed as %0D%0A.
    form.AddField("a\"\r\nX-Evil: 1", "v");
    form.AddFile("f", file, std::string("evil\".txt\r\n\r\n--"), "application/octet-stream");
    const std::string body = Serialise(form);
    EXPECT_NE(body.find("name=\"a%22%0D%0AX-Evil: 1\""), std::string::npos);
    EXPECT_NE(body.find("filename=\"evil%22.txt%0D%0A%0D%0A--\""), std::string::npos);
    EXPECT_EQ(body.find("\r\nX-Evil"), std::string::npos);
}

TEST(MultipartFormDataStreamAddFile, RefusesEmptyAndMissingPathsAndLeavesTheFormAlone)
{
    MultipartFormDataStream form;
    try {
        form.AddFile("file", "", std::nullopt, "application/octet-stream");
        ADD_FAILURE() << "an empty path was accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "File path cannot be null or empty");
    }
    try {
        form.AddFile("file", "/nonexistent/podium/file.bin", std::nullopt, "application/octet-stream");
        ADD_FAILURE() << "a missing file was accepted";
    } catch (const FileNotFound& error) {
        EXPECT_STREQ(error.what(), "File not found: /nonexistent/podium/file.bin");
    }
    // Both paths are refused inside AddFile, before anything is stored, so a caller can catch the
    // error and go on using the form.
    EXPECT_TRUE(form.GetFileFields().empty());
}

TEST(MultipartFormDataStreamSerialise, CancellingDuringTheSecondFileStopsAfterTheChunkWithoutClosingLine)
{
    testsupport::TempDir dir;
    MultipartFormDataStream form;
    form.AddFile("file0", dir.WriteFile("a", "AAAAAAAA"), std::nullopt, "application/octet-stream");
    form.AddFile("file1", dir.WriteFile("b", "BBBBBBBB"), std::nullopt, "application/octet-stream");
    std::stop_source source;
    std::ostringstream body;
    int secondFileChunks = 0;
    const int64_t total = form.CopyToAsync(
        body, Boundary,
        [&](int64_t, int64_t) {
            // Progress is reported after a chunk is written, so the first BBBB is already in the
            // body when the stop is requested. The 8-byte file needs two chunks of 4, and the
            // second must not follow.
            if (body.str().find("BBBB") != std::string::npos && ++secondFileChunks == 1)
                source.request_stop();
        },
        source.get_token(), 4);
    // The return value is the full length of the form even though the copy stopped early, so it
    // cannot be used to tell whether everything was written.
    EXPECT_EQ(total, form.CalculateContentLength(Boundary));
    const std::string written = body.str();
    EXPECT_NE(written.find("AAAAAAAA\r\n"), std::string::npos);
    EXPECT_NE(written.find("BBBB"), std::string::npos);
    EXPECT_EQ(written.find("BBBBBBBB"), std::string::npos) << "the second chunk was written after the cancel";
    // Ordinary delimiter lines have a line break after the boundary, so this search can match the
    // closing line alone. Its absence leaves the body visibly unfinished.
    EXPECT_EQ(written.find(std::string(Boundary) + "--"), std::string::npos);
}

TEST(MultipartFormDataStreamDispose, EmptiesBothListsOnce)
{
    testsupport::TempDir dir;
    MultipartFormDataStream form;
    form.AddField("app", "x");
    form.AddFile("file", dir.WriteFile("a", "1"), std::nullopt, "application/octet-stream");
    form.Dispose();
    EXPECT_TRUE(form.GetFields().empty());
    EXPECT_TRUE(form.GetFileFields().empty());
    EXPECT_TRUE(form.isDisposed());
    // A repeated call must do no harm, since an upload disposes the form itself and its owner may
    // do so again.
    form.Dispose();
    EXPECT_TRUE(form.isDisposed());
}

} // namespace podium
