// it_image.cpp: SAVE_IMAGE and GET_FILE over the real protocol. The image of a pmapp window
// with known contents is decoded here: the header fields, the palette and its offset, the
// line sizes at each depth, pels at known places, and an overlapping window that the
// activation puts behind. GET_FILE: chunk sizes, data equal to the file, the failures and the
// bad inputs, each followed by a request that shows the session still answers.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "commands.h"
#include "fixture.h"
#include "pngfile.h"
#include "protocol.h"

namespace {

// Window 100 "Image Test", width w; its client: a black rectangle (30 x 20 at 10, 10), a push
// button and a text. Window 101 "Cover" lies over the black rectangle, opened last (active).
std::string ImageTemplate(int w, bool cover)
{
    std::string t = R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Image Test", 100, 50, 50, )" +
                    std::to_string(w) + R"(, 120
    BEGIN
        CONTROL "", 110, 10, 10, 30, 20, WC_STATIC, SS_FGNDRECT | WS_VISIBLE
        PUSHBUTTON "OK", 111, 45, 10, 40, 20
        LTEXT "Text", 112, 10, 40, 60, 16
    END
END
)";
    if (cover)
        t += R"(
WINDOWTEMPLATE 101
BEGIN
    FRAME "Cover", 101, 40, 40, 70, 50
END
ON START AFTER 300 OPEN 101
)";
    return t;
}

uint32_t U16(const std::string &s, size_t at)
{
    return (uint8_t)s[at] | (uint8_t)s[at + 1] << 8;
}
uint32_t U32(const std::string &s, size_t at)
{
    return U16(s, at) | U16(s, at + 2) << 16;
}

// The data messages after a reply code 0, up to the end marker. False when the marker did not
// come (a read failed).
bool ReadBulk(TestClient &c, std::string &data, std::vector<size_t> *sizes = nullptr)
{
    const std::string marker(PROTO_END_MARKER, PROTO_END_MARKER_LEN);
    data.clear();
    for (;;) {
        std::string m;
        if (!c.ReadMessage(m))
            return false;
        if (m == marker)
            return true;
        if (sizes)
            sizes->push_back(m.size());
        data += m;
    }
}

struct Image {
    std::string raw;
    uint32_t width = 0, height = 0, bits = 0, colors = 0, line = 0;
    // The colour of pel (x, y) of the window, y from the bottom, as 0xRRGGBB.
    uint32_t At(uint32_t x, uint32_t y) const
    {
        size_t p = 40 + 3 * colors + (size_t)y * line;
        if (bits == 8) {
            size_t e = 40 + 3 * (uint8_t)raw[p + x];
            return (uint8_t)raw[e + 2] << 16 | (uint8_t)raw[e + 1] << 8 | (uint8_t)raw[e];
        }
        if (bits == 16) { // 5-6-5, the high bits repeated below
            uint32_t v = (uint8_t)raw[p + 2 * x] | (uint8_t)raw[p + 2 * x + 1] << 8;
            uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
            return ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
        }
        p += 3 * x;
        return (uint8_t)raw[p + 2] << 16 | (uint8_t)raw[p + 1] << 8 | (uint8_t)raw[p];
    }
};

} // namespace

class ImageTest : public ServerTest {
  protected:
    // Desktop with the options, the template, the server; window 100 selected.
    void Start(const std::vector<std::string> &options, const std::string &tpl, int lastWin = 100)
    {
        StartDesktop(options);
        if (HasFatalFailure())
            return;
        StartApp(tpl, lastWin);
        if (HasFatalFailure())
            return;
        name = UniqueConnectionName();
        StartServer({name}, name);
        if (!HasFatalFailure())
            Select("Image Test");
    }
    // SAVE_IMAGE, decoded; the header fields that do not depend on the window checked.
    Image Save()
    {
        Image im;
        client.Send(CMD_SAVE_IMAGE, {});
        std::string code;
        EXPECT_TRUE(client.ReadMessage(code));
        EXPECT_EQ(code, "0");
        if (code != "0")
            return im;
        std::vector<size_t> sizes;
        EXPECT_TRUE(ReadBulk(client, im.raw, &sizes));
        EXPECT_GE(im.raw.size(), 40u);
        if (im.raw.size() < 40)
            return im;
        EXPECT_EQ(U16(im.raw, 0), 16706u); // "BA"
        EXPECT_EQ(U32(im.raw, 2), 40u);
        EXPECT_EQ(U32(im.raw, 6), 0u);
        EXPECT_EQ(U16(im.raw, 10), 640u); // the device: the screen
        EXPECT_EQ(U16(im.raw, 12), 480u);
        EXPECT_EQ(U16(im.raw, 14), 19778u); // "BM"
        EXPECT_EQ(U32(im.raw, 16), 26u);
        EXPECT_EQ(U32(im.raw, 20), 0u); // hot spot
        EXPECT_EQ(U32(im.raw, 28), 12u);
        EXPECT_EQ(U16(im.raw, 36), 1u); // planes
        im.width = U16(im.raw, 32);
        im.height = U16(im.raw, 34);
        im.bits = U16(im.raw, 38);
        im.colors = (U32(im.raw, 24) - 40) / 3;
        im.line = ((im.bits * im.width + 31) / 32) * 4;
        // one write each: header, palette (when there is one), the lines
        EXPECT_EQ(sizes[0], 40u);
        size_t first = im.colors ? 2 : 1;
        if (im.colors) {
            EXPECT_EQ(sizes[1], 3 * im.colors);
        }
        EXPECT_EQ(sizes.size(), first + im.height);
        for (size_t k = first; k < sizes.size(); k++)
            EXPECT_EQ(sizes[k], im.line) << k;
        EXPECT_EQ(im.raw.size(), 40 + 3 * im.colors + (size_t)im.line * im.height);
        return im;
    }
    // The documented conversion (bmptopng) gives a PNG with the image's pels.
    void CheckConversion(const Image &im)
    {
        std::string bmp = tmp.File("image.bmp"), png = tmp.File("image.png");
        WriteFile(bmp, im.raw);
        pid_t p = SpawnProgram({BinDir() + "/bmptopng", bmp, png}, "");
        ASSERT_EQ(WaitProgram(p, 10000), 0);
        int w = 0, h = 0;
        std::vector<uint32_t> rgb;
        ASSERT_EQ(gpi::ReadPng(png, w, h, rgb), "");
        ASSERT_EQ((uint32_t)w, im.width);
        ASSERT_EQ((uint32_t)h, im.height);
        for (uint32_t y = 0; y < im.height; y++)
            for (uint32_t x = 0; x < im.width; x++)
                ASSERT_EQ(rgb[(size_t)(im.height - 1 - y) * w + x], im.At(x, y)) << x << "," << y;
    }
};

// At 24 bits: 16 real colours (the palette, offset 88), lines of 3 x width rounded to 4; pels
// where the black rectangle, the client and the title bar are.
TEST_F(ImageTest, TwentyFourBitsHeaderLinesAndPels)
{
    Start({"--screen", "640x480", "--depth", "24"}, ImageTemplate(101, false));
    Image im = Save();
    ASSERT_EQ(im.width, 101u);
    EXPECT_EQ(im.height, 120u);
    EXPECT_EQ(im.bits, 24u);
    EXPECT_EQ(im.colors, 16u);
    EXPECT_EQ(U32(im.raw, 24), 40u + 48u);
    EXPECT_EQ(im.line, 304u);
    // palette entry i is colour index i: blue, green, red bytes
    EXPECT_EQ((uint8_t)im.raw[40 + 3 * 2 + 2], 0xFF); // CLR_RED
    EXPECT_EQ((uint8_t)im.raw[40 + 3 * 2 + 0], 0x00);
    EXPECT_EQ((uint8_t)im.raw[40 + 3 * 15 + 1], 0xCC); // CLR_PALEGRAY
    // the black rectangle (client 10..40 x 10..30, the client inside the border)
    EXPECT_EQ(im.At(30, 24), 0x000000u);
    EXPECT_EQ(im.At(60, 60), 0xFFFFFFu);  // client background
    EXPECT_EQ(im.At(50, 110), 0x000080u); // active title bar
    CheckConversion(im);
}

// At 8 bits: 256 real colours, the bits at 808, lines of 100 bytes for 100 pels, pels through
// the palette.
TEST_F(ImageTest, EightBitsPaletteOffsetAndLines)
{
    Start({"--screen", "640x480", "--depth", "8"}, ImageTemplate(100, false));
    Image im = Save();
    ASSERT_EQ(im.width, 100u);
    EXPECT_EQ(im.bits, 8u);
    EXPECT_EQ(im.colors, 256u);
    EXPECT_EQ(U32(im.raw, 24), 808u);
    EXPECT_EQ(im.line, 100u);
    EXPECT_EQ(im.At(30, 24), 0x000000u);
    EXPECT_EQ(im.At(60, 60), 0xFFFFFFu);
    EXPECT_EQ(im.At(50, 110), 0x000080u);
    CheckConversion(im);
}

// At 16 bits: 5-6-5 pels, the 16 default colours as palette, lines of 2 x width bytes.
TEST_F(ImageTest, SixteenBits)
{
    Start({"--screen", "640x480", "--depth", "16"}, ImageTemplate(101, false));
    Image im = Save();
    ASSERT_EQ(im.width, 101u);
    EXPECT_EQ(im.bits, 16u);
    EXPECT_EQ(im.colors, 16u);
    EXPECT_EQ(im.line, 204u);
    EXPECT_EQ(im.At(30, 24), 0x000000u);
    EXPECT_EQ(im.At(60, 60), 0xFFFFFFu);
    EXPECT_EQ(im.At(50, 110), 0x000084u); // 0x000080 in 5-6-5
    CheckConversion(im);
}

// A window over the captured one: the capture brings the window to the front first, so the
// image shows the black rectangle where the cover was.
TEST_F(ImageTest, OverlappingWindowIsNotInTheImage)
{
    Start({"--screen", "640x480"}, ImageTemplate(100, true), 101);
    Image im = Save();
    ASSERT_EQ(im.width, 100u);
    EXPECT_EQ(im.At(30, 24), 0x000000u);
    EXPECT_EQ(im.At(60, 60), 0xFFFFFFu);
    EXPECT_EQ(im.At(50, 110), 0x000080u); // active now

    // The captured window is active already, but the cover was raised over it without being
    // activated: the capture brings the window to the front all the same.
    Select("Cover");
    Reply pos = Call(CMD_SET_WINDOW_POS, {"0", "0", "0", "0", "4"}); // SWP_ZORDER
    ASSERT_EQ(pos.code, "0") << pos.message;
    Select("Image Test");
    im = Save();
    ASSERT_EQ(im.width, 100u);
    EXPECT_EQ(im.At(30, 24), 0x000000u);
    EXPECT_EQ(im.At(60, 60), 0xFFFFFFu);
    EXPECT_EQ(im.At(50, 110), 0x000080u);
}

// Code 5 for a window the platform makes no bitmap of (zero size); a minimized window gives a
// valid image or code 5; the session goes on.
TEST_F(ImageTest, ZeroSizeAndMinimizedWindows)
{
    Start({"--screen", "640x480"}, ImageTemplate(100, false));
    Reply pos = Call(CMD_SET_WINDOW_POS, {"50", "50", "0", "0", "3"});
    ASSERT_EQ(pos.code, "0") << pos.message;
    Reply r = Call(CMD_SAVE_IMAGE);
    EXPECT_EQ(r.code, "5");
    EXPECT_EQ(r.message, "Bitmap image could not be generated.");
    EXPECT_EQ(Call(CMD_QUERY_TITLE, {"x"}, 1).code, "0");
    // minimized: an image of the size the window has then (or code 5), and the session goes on
    pos = Call(CMD_SET_WINDOW_POS, {"50", "50", "100", "120", "3"}); // SWP_SIZE | SWP_MOVE
    ASSERT_EQ(pos.code, "0") << pos.message;
    pos = Call(CMD_SET_WINDOW_POS, {"0", "0", "0", "0", std::to_string(0x0400)}); // SWP_MINIMIZE
    ASSERT_EQ(pos.code, "0") << pos.message;
    client.Send(CMD_SAVE_IMAGE, {});
    std::string code, data;
    ASSERT_TRUE(client.ReadMessage(code));
    if (code == "0") {
        ASSERT_TRUE(ReadBulk(client, data));
        ASSERT_GE(data.size(), 40u);
        uint32_t w = U16(data, 32), h = U16(data, 34), bits = U16(data, 38);
        EXPECT_EQ(data.size(), U32(data, 24) + (size_t)h * (((bits * w + 31) / 32) * 4));
    } else {
        EXPECT_EQ(code, "5");
        std::string m;
        client.ReadMessage(m);
    }
    EXPECT_EQ(Call(CMD_QUERY_TITLE, {"x"}, 1).code, "0");
}

class FileTest : public ServerTest {
  protected:
    void SetUp() override
    {
        StartAll(ImageTemplate(100, false));
    }
    // GET_FILE of path: the code, the data and the message sizes.
    std::string Get(const std::string &path, std::string &data,
                    std::vector<size_t> *sizes = nullptr, std::string *message = nullptr)
    {
        client.Send(CMD_GET_FILE, {path});
        std::string code;
        if (!client.ReadMessage(code))
            return "";
        if (code == "0") {
            EXPECT_TRUE(ReadBulk(client, data, sizes)) << path;
        } else if (message) {
            client.ReadMessage(*message);
        } else {
            std::string m;
            client.ReadMessage(m);
        }
        return code;
    }
    void StillAnswers()
    {
        EXPECT_EQ(Call(CMD_SET_TIMEOUT, {"1"}).code, "0");
    }
};

// Empty file, 2,500 bytes, end-marker bytes at the chunk boundaries, 100 MB: the chunks and
// the data.
TEST_F(FileTest, ChunksAndData)
{
    const std::string marker(PROTO_END_MARKER, PROTO_END_MARKER_LEN);
    std::string twoK(2500, 'a');
    for (size_t i = 0; i < twoK.size(); i++)
        twoK[i] = (char)('a' + i % 26);
    std::string marks;
    while (marks.size() < 3 * 1001)
        marks += marker; // the marker at and across every boundary
    struct {
        const char *name;
        std::string bytes;
        std::vector<size_t> chunks;
    } cases[] = {
        {"empty", "", {}},
        {"twok", twoK, {1001, 1001, 498}},
        {"marks", marks, {}},
    };
    for (auto &c : cases) {
        std::string path = tmp.Path() + "/" + c.name;
        WriteFile(path, c.bytes);
        std::string data;
        std::vector<size_t> sizes;
        ASSERT_EQ(Get(path, data, &sizes), "0") << c.name;
        EXPECT_EQ(data, c.bytes) << c.name;
        if (!c.chunks.empty() || c.bytes.empty()) {
            EXPECT_EQ(sizes, c.chunks) << c.name;
        }
    }
    // 100 MB of pseudo-random bytes: equal checksum
    std::string big(100u << 20, '\0');
    std::mt19937_64 rng(16);
    for (size_t i = 0; i + 8 <= big.size(); i += 8) {
        uint64_t v = rng();
        memcpy(&big[i], &v, 8);
    }
    std::string path = tmp.Path() + "/big";
    WriteFile(path, big);
    std::string data;
    ASSERT_EQ(Get(path, data), "0");
    EXPECT_EQ(data.size(), big.size());
    EXPECT_TRUE(data == big);
    StillAnswers();
}

// Missing file and directory: 6; a file that opens but cannot be read: 7; a pipe without a
// writer and /dev/zero: bounded streams; a path of 255 bytes: 6. The session answers after each.
TEST_F(FileTest, FailuresAndBadInput)
{
    std::string msg, data;
    EXPECT_EQ(Get(tmp.Path() + "/none", data, nullptr, &msg), "6");
    EXPECT_EQ(msg, TEXT_FILE_READ_OPEN);
    EXPECT_EQ(Get(tmp.Path(), data, nullptr, &msg), "6");
    StillAnswers();
    EXPECT_EQ(Get("/proc/self/mem", data, nullptr, &msg), "7");
    EXPECT_EQ(msg, TEXT_FILE_READ);
    StillAnswers();
    std::string fifo = tmp.Path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Get(fifo, data), "0");
    EXPECT_EQ(data, "");
    StillAnswers();
    EXPECT_EQ(Get("/dev/zero", data), "0");
    EXPECT_EQ(data.size(), 16u << 20);
    EXPECT_EQ(data.find_first_not_of('\0'), std::string::npos);
    StillAnswers();
    std::string longPath = tmp.Path() + "/";
    longPath += std::string(255 - longPath.size(), 'p');
    ASSERT_EQ(longPath.size(), 255u);
    EXPECT_EQ(Get(longPath, data), "6");
    StillAnswers();
}

// A file larger than the platform's 32-bit file size streams whole, to its last byte (a sparse
// file: 4 GiB of zeros, then a tail).
TEST_F(FileTest, FileBeyondFourGigabytesStreamsWhole)
{
    const std::string tail = "the last bytes";
    const uint64_t size = (4ull << 30) + 1000 + tail.size();
    std::string path = tmp.Path() + "/huge";
    {
        std::ofstream f(path, std::ios::binary);
        f.seekp((std::streamoff)(size - tail.size()));
        f << tail;
        ASSERT_TRUE(f.good());
    }
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    ASSERT_EQ((uint64_t)st.st_size, size);
    client.Send(CMD_GET_FILE, {path});
    std::string code;
    ASSERT_TRUE(client.ReadMessage(code));
    ASSERT_EQ(code, "0");
    const std::string marker(PROTO_END_MARKER, PROTO_END_MARKER_LEN);
    uint64_t total = 0;
    std::string m, last;
    while (client.ReadMessage(m) && m != marker) {
        total += m.size();
        last.swap(m);
    }
    ASSERT_EQ(m, marker);
    EXPECT_EQ(total, size);
    ASSERT_GE(last.size(), tail.size());
    EXPECT_EQ(last.substr(last.size() - tail.size()), tail);
    StillAnswers();
}

// A file truncated while it streams: the stream ends cleanly with what the reads returned.
TEST_F(FileTest, TruncatedWhileStreaming)
{
    std::string path = tmp.Path() + "/shrinks";
    WriteFile(path, std::string(64u << 20, 'z'));
    client.Send(CMD_GET_FILE, {path});
    std::string code, first;
    ASSERT_TRUE(client.ReadMessage(code));
    ASSERT_EQ(code, "0");
    ASSERT_TRUE(client.ReadMessage(first)); // the server is streaming now
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    std::string rest;
    ASSERT_TRUE(ReadBulk(client, rest));
    EXPECT_LT(first.size() + rest.size(), 64u << 20);
    EXPECT_EQ((first + rest).find_first_not_of('z'), std::string::npos);
    StillAnswers();
}

// A window that closes while images of it are taken one after the other: each reply is a whole
// image, code 5 or code 8 (no window any more); the session goes on.
TEST_F(ImageTest, WindowClosingDuringCaptures)
{
    Start({"--screen", "640x480"}, R"(
WINDOWTEMPLATE 100
BEGIN
    FRAME "Image Test", 100, 50, 50, 400, 300
        ON SHOW AFTER 400 CLOSE
END
)");
    int images = 0, ends = 0;
    for (int i = 0; i < 400 && ends == 0; i++) {
        client.Send(CMD_SAVE_IMAGE, {});
        std::string code, data, m;
        ASSERT_TRUE(client.ReadMessage(code));
        if (code == "0") {
            ASSERT_TRUE(ReadBulk(client, data));
            ASSERT_GE(data.size(), 40u);
            uint32_t w = U16(data, 32), h = U16(data, 34), bits = U16(data, 38);
            ASSERT_EQ(data.size(), U32(data, 24) + (size_t)h * (((bits * w + 31) / 32) * 4));
            images++;
        } else {
            ASSERT_TRUE(code == "5" || code == "8") << code;
            client.ReadMessage(m);
            ends++;
        }
    }
    EXPECT_GT(images, 0);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Call(CMD_SET_TIMEOUT, {"1"}).code, "0");
}
