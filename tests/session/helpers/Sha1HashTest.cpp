/*
 * Checks the SHA-1 class against known digests, then checks that the way a message arrives makes
 * no difference: in one call, byte by byte, split in two, or from a file. Update and DigestFile
 * add to the running message, Final closes it, and only then is the digest read as bytes or as
 * text. The helpers wrap that order for a message held in memory, and their result is the
 * reference for the other paths.
 */
#include "session/Sha1Hash.h"
#include "TempFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

std::string Hex(const CSha1Hash& h)
{
    BYTE d[20];
    h.CopyDigest(d);
    std::string s;
    // Two hex digits and the terminating NUL that snprintf writes.
    char two[3];
    for (BYTE b : d)
    {
        std::snprintf(two, sizeof two, "%02x", b);
        s += two;
    }
    return s;
}

std::string Digest(const std::string& msg)
{
    CSha1Hash h;
    h.Update(reinterpret_cast<const BYTE*>(msg.data()), UINT(msg.size()));
    h.Final();
    return Hex(h);
}

} // namespace

TEST(Sha1Hash, PublishedVectors)
{
    EXPECT_EQ(Digest(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Digest("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(Digest(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Sha1Hash, PiecesGiveTheSameDigestAsOneCall)
{
    // Lengths around the padding boundary (55/56) and around whole blocks.
    for (size_t len : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 200u})
    {
        std::string msg;
        // Steps of 7 through 26 letters (A, H, O, V, C...) repeat only after 26 bytes, so a lost
        // or swapped byte changes the digest.
        for (size_t i = 0; i < len; ++i)
            msg += char('A' + i * 7 % 26);
        CSha1Hash bytewise, split;
        for (char c : msg)
            bytewise.Update(reinterpret_cast<const BYTE*>(&c), 1);
        bytewise.Final();
        // The 3 bytes leave a partly filled block that the second call must complete first: for
        // length 200 it takes 61 bytes for that, then two whole blocks, and 8 remain.
        split.Update(reinterpret_cast<const BYTE*>(msg.data()), 3);
        split.Update(reinterpret_cast<const BYTE*>(msg.data()) + 3, UINT(len - 3));
        split.Final();
        EXPECT_EQ(Hex(bytewise), Digest(msg)) << len;
        EXPECT_EQ(Hex(split), Digest(msg)) << len;
    }
    EXPECT_EQ(Digest(std::string(56, 'x')), "901305367c259952f4e7af8323f480d59f81335b");

    // Reset starts a new message.
    CSha1Hash h;
    h.Update(reinterpret_cast<const BYTE*>("junk"), 4);
    h.Final();
    h.Reset();
    h.Update(reinterpret_cast<const BYTE*>("abc"), 3);
    h.Final();
    EXPECT_EQ(Hex(h), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Sha1Hash, DigestFile)
{
    for (size_t size : {0u, 8000u, 8001u, 20000u})
    {
        std::string content(size, '\0');
        // The values wrap at 256 and run through every byte value, so the file has to be read as
        // binary, with no byte changed or taken as an end.
        for (size_t i = 0; i < size; ++i)
            content[i] = char(i * 31 + 7);
        TempFile file(content);
        CSha1Hash h;
        ASSERT_TRUE(h.DigestFile(file.Path())) << size;
        h.Final();
        EXPECT_EQ(Hex(h), Digest(content)) << size;
    }

    // The file adds to what is already there and does not finish the message.
    TempFile tail("bc");
    CSha1Hash h;
    h.Update(reinterpret_cast<const BYTE*>("a"), 1);
    ASSERT_TRUE(h.DigestFile(tail.Path()));
    h.Final();
    EXPECT_EQ(Hex(h), "a9993e364706816aba3e25717850c26c9cd0d89d");

    CSha1Hash none;
    EXPECT_FALSE(none.DigestFile(nullptr));
    EXPECT_FALSE(none.DigestFile("/nonexistent/sha1test/file"));
}

TEST(Sha1Hash, FormatDigest)
{
    CSha1Hash h;
    h.Update(reinterpret_cast<const BYTE*>("abc"), 3);
    h.Final();

    char report[128] = "";
    ASSERT_TRUE(h.FormatDigest(report, sizeof report, CSha1Hash::REPORT_HEX));
    EXPECT_EQ(std::string(report), "A9 99 3E 36 47 06 81 6A BA 3E 25 71 78 50 C2 6C 9C D0 D8 9D");
    // 20 bytes give 40 digits and 19 separating spaces, 59 characters; with the NUL the text needs
    // 60 bytes, the limit tested below.
    EXPECT_EQ(std::string(report).size(), 59u);

    // The text is appended to what the buffer holds, so the buffer must contain a terminated
    // string before the call.
    std::snprintf(report, sizeof report, "SHA1=");
    ASSERT_TRUE(h.FormatDigest(report, sizeof report, CSha1Hash::REPORT_DIGIT));
    EXPECT_EQ(std::string(report),
              "SHA1=169 153 62 54 71 6 129 106 186 62 37 113 120 80 194 108 156 208 216 157");

    // An unknown type still returns TRUE, and its message replaces the earlier text instead of
    // following it.
    ASSERT_TRUE(h.FormatDigest(report, sizeof report, 2));
    EXPECT_EQ(std::string(report), "Error: Unknown report type!");

    // A buffer too small for the text is left as it was.
    char small[59] = "";
    EXPECT_FALSE(h.FormatDigest(small, sizeof small, CSha1Hash::REPORT_HEX));
    EXPECT_EQ(std::string(small), "");
    char exact[60] = "";
    EXPECT_TRUE(h.FormatDigest(exact, sizeof exact, CSha1Hash::REPORT_HEX));
    EXPECT_FALSE(h.FormatDigest(nullptr, 100, CSha1Hash::REPORT_HEX));
}
