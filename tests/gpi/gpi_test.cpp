// gpi_test.cpp: the GPI on memory devices, without a desktop: colours and logical colour
// tables, lines, boxes, pels and mixes, text metrics and pels, clip regions, bitmaps read and
// written with 1.x and 2.x headers in every external format, and bit-block transfers.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gpi.h"
#include "os2.h"

namespace {

// A memory DC and PS with a bitmap of w x h at the given bit count selected.
struct Mem {
    HDC hdc = 0;
    HPS hps = 0;
    HBITMAP hbm = 0;
    Mem(int w, int h, int bits = 24)
    {
        PSZ data[4] = {nullptr, (PSZ) "DISPLAY", nullptr, nullptr};
        hdc = DevOpenDC(0, OD_MEMORY, "*", 0, data, 0);
        SIZEL sz{w, h};
        hps = GpiCreatePS(0, hdc, &sz, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
        BITMAPINFOHEADER2 bh{};
        bh.cbFix = 16;
        bh.cx = (ULONG)w;
        bh.cy = (ULONG)h;
        bh.cPlanes = 1;
        bh.cBitCount = (USHORT)bits;
        hbm = GpiCreateBitmap(hps, &bh, 0, nullptr, nullptr);
        GpiSetBitmap(hps, hbm);
    }
    ~Mem()
    {
        GpiSetBitmap(hps, 0);
        GpiDeleteBitmap(hbm);
        GpiDestroyPS(hps);
        DevCloseDC(hdc);
    }
    uint32_t At(int x, int y)
    {
        return gpi::FindBitmap(hbm)->s.Get(x, y);
    }
};

TEST(Gpi, MemoryDeviceCapsFollowTheDevice)
{
    for (int bits : {8, 16, 24}) {
        gpi::SetDefaultDevice(640, 480, bits);
        HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
        ASSERT_NE(hdc, 0u);
        LONG caps[CAPS_COUNT] = {};
        ASSERT_TRUE(DevQueryCaps(hdc, 0, CAPS_COUNT, caps));
        EXPECT_EQ(caps[CAPS_WIDTH], 640);
        EXPECT_EQ(caps[CAPS_HEIGHT], 480);
        EXPECT_EQ(caps[CAPS_COLOR_PLANES], 1);
        EXPECT_EQ(caps[CAPS_COLOR_BITCOUNT], bits);
        EXPECT_EQ(caps[CAPS_COLORS], bits == 8 ? 256 : bits == 16 ? 65536 : 16777216);
        LONG one = 0;
        ASSERT_TRUE(DevQueryCaps(hdc, CAPS_COLOR_BITCOUNT, 1, &one));
        EXPECT_EQ(one, bits);
        EXPECT_EQ(DevCloseDC(hdc), (HMF)DEV_OK);
        EXPECT_FALSE(DevQueryCaps(hdc, 0, 1, caps)); // closed
    }
    gpi::SetDefaultDevice(1024, 768, 24);
    EXPECT_EQ(DevOpenDC(0, OD_DIRECT, "*", 0, nullptr, 0), 0u);
}

TEST(Gpi, ColoursAndLogicalColourTables)
{
    Mem m(8, 8);
    EXPECT_EQ(GpiQueryRGBColor(m.hps, 0, CLR_RED), 0xFF0000);
    EXPECT_EQ(GpiQueryRGBColor(m.hps, 0, CLR_PALEGRAY), 0xCCCCCC);
    EXPECT_EQ(GpiQueryColorIndex(m.hps, 0, 0x008000), CLR_DARKGREEN);
    EXPECT_FALSE(GpiSetColor(m.hps, 99)); // beyond the default table
    LONG tbl[3] = {0x102030, 0x405060, 0x708090};
    ASSERT_TRUE(GpiCreateLogColorTable(m.hps, LCOL_RESET, LCOLF_CONSECRGB, 0, 3, tbl));
    EXPECT_EQ(GpiQueryRGBColor(m.hps, 0, 1), 0x405060);
    EXPECT_EQ(GpiQueryColorIndex(m.hps, 0, 0x708090), 2);
    EXPECT_EQ(GpiQueryColorIndex(m.hps, 0, 0x718191), 2); // the nearest
    ASSERT_TRUE(GpiSetColor(m.hps, 2));
    POINTL p{3, 3};
    GpiSetPel(m.hps, &p);
    EXPECT_EQ(m.At(3, 3), 0x708090u);
    EXPECT_EQ(GpiQueryPel(m.hps, &p), 2);
    ASSERT_TRUE(GpiCreateLogColorTable(m.hps, 0, LCOLF_RGB, 0, 0, nullptr));
    ASSERT_TRUE(GpiSetColor(m.hps, 0x123456));
    p = {4, 4};
    GpiSetPel(m.hps, &p);
    EXPECT_EQ(GpiQueryPel(m.hps, &p), 0x123456);
    // real colours of a 24-bit device: the 16 defaults; of an 8-bit device: 256
    LONG real[256];
    EXPECT_EQ(GpiQueryRealColors(m.hps, 0, 0, 256, real), 16);
    EXPECT_EQ(real[CLR_BLUE], 0x0000FF);
    gpi::SetDefaultDevice(1024, 768, 8);
    EXPECT_EQ(GpiQueryRealColors(m.hps, 0, 0, 256, real), 256);
    EXPECT_EQ(GpiQueryRealColors(m.hps, 0, 250, 256, real), 6);
    gpi::SetDefaultDevice(1024, 768, 24);
}

TEST(Gpi, LinesBoxesPelsAndMixes)
{
    Mem m(20, 20);
    GpiSetColor(m.hps, CLR_WHITE);
    POINTL a{0, 0}, b{19, 19};
    GpiMove(m.hps, &a);
    GpiBox(m.hps, DRO_FILL, &b, 0, 0);
    EXPECT_EQ(m.At(19, 19), 0xFFFFFFu); // both corners included
    GpiSetColor(m.hps, CLR_RED);
    a = {2, 2};
    b = {6, 5};
    GpiMove(m.hps, &a);
    GpiBox(m.hps, DRO_OUTLINE, &b, 0, 0);
    EXPECT_EQ(m.At(2, 2), 0xFF0000u);
    EXPECT_EQ(m.At(6, 5), 0xFF0000u);
    EXPECT_EQ(m.At(4, 2), 0xFF0000u);
    EXPECT_EQ(m.At(4, 3), 0xFFFFFFu); // inside stays
    EXPECT_EQ(m.At(7, 5), 0xFFFFFFu);
    // a diagonal line includes both ends and moves the current position
    GpiSetColor(m.hps, CLR_BLUE);
    a = {10, 10};
    b = {14, 14};
    GpiMove(m.hps, &a);
    GpiLine(m.hps, &b);
    for (int i = 10; i <= 14; i++)
        EXPECT_EQ(m.At(i, i), 0x0000FFu) << i;
    EXPECT_EQ(m.At(15, 15), 0xFFFFFFu);
    POINTL cur;
    GpiQueryCurrentPosition(m.hps, &cur);
    EXPECT_EQ(cur.x, 14);
    // XOR twice restores
    GpiSetMix(m.hps, FM_XOR);
    GpiSetColor(m.hps, CLR_YELLOW);
    POINTL p{1, 1};
    GpiSetPel(m.hps, &p);
    EXPECT_EQ(m.At(1, 1), 0x0000FFu); // white ^ yellow
    GpiSetPel(m.hps, &p);
    EXPECT_EQ(m.At(1, 1), 0xFFFFFFu);
    EXPECT_FALSE(GpiSetMix(m.hps, 99));
    // erase: the reset colour everywhere
    GpiErase(m.hps);
    EXPECT_EQ(m.At(12, 12), 0xFFFFFFu);
}

TEST(Gpi, ClipRegionsLimitDrawing)
{
    Mem m(10, 10);
    RECTL rc[2] = {{0, 0, 3, 3}, {6, 6, 10, 10}};
    HRGN rgn = GpiCreateRegion(m.hps, 2, rc);
    ASSERT_NE(rgn, HRGN_ERROR);
    EXPECT_EQ(GpiSetClipRegion(m.hps, rgn, nullptr), RGN_COMPLEX);
    EXPECT_FALSE(GpiDestroyRegion(m.hps, rgn)); // in use
    GpiSetColor(m.hps, CLR_GREEN);
    POINTL a{0, 0}, b{9, 9};
    GpiMove(m.hps, &a);
    GpiBox(m.hps, DRO_FILL, &b, 0, 0);
    EXPECT_EQ(m.At(1, 1), 0x00FF00u);
    EXPECT_EQ(m.At(4, 4), 0x000000u);
    EXPECT_EQ(m.At(9, 9), 0x00FF00u);
    HRGN old = 0;
    GpiSetClipRegion(m.hps, 0, &old);
    EXPECT_EQ(old, rgn);
    EXPECT_TRUE(GpiDestroyRegion(m.hps, rgn));
    RECTL ex{2, 2, 8, 8};
    GpiExcludeClipRectangle(m.hps, &ex);
    GpiSetColor(m.hps, CLR_RED);
    GpiMove(m.hps, &a);
    GpiBox(m.hps, DRO_FILL, &b, 0, 0);
    EXPECT_EQ(m.At(4, 4), 0x000000u);
    EXPECT_EQ(m.At(1, 1), 0xFF0000u);
    // combining regions
    RECTL r1{0, 0, 4, 4}, r2{2, 2, 6, 6};
    HRGN x = GpiCreateRegion(m.hps, 1, &r1), y = GpiCreateRegion(m.hps, 1, &r2),
         z = GpiCreateRegion(m.hps, 0, nullptr);
    EXPECT_EQ(GpiCombineRegion(m.hps, z, x, y, CRGN_AND), RGN_RECT);
    RECTL box;
    GpiQueryRegionBox(m.hps, z, &box);
    EXPECT_EQ(box.xLeft, 2);
    EXPECT_EQ(box.xRight, 4);
    EXPECT_EQ(GpiCombineRegion(m.hps, z, x, y, CRGN_DIFF), RGN_COMPLEX);
    POINTL in{1, 1}, out{3, 3};
    EXPECT_EQ(GpiPtInRegion(m.hps, z, &in), PRGN_INSIDE);
    EXPECT_EQ(GpiPtInRegion(m.hps, z, &out), PRGN_OUTSIDE);
    for (HRGN h : {x, y, z})
        EXPECT_TRUE(GpiDestroyRegion(m.hps, h));
    EXPECT_FALSE(GpiDestroyRegion(m.hps, x));
}

TEST(Gpi, TextMetricsAndPelsAreDeterministic)
{
    Mem m(120, 30);
    FONTMETRICS fm{};
    ASSERT_TRUE(GpiQueryFontMetrics(m.hps, sizeof fm, &fm));
    EXPECT_STREQ(fm.szFamilyname, "DejaVu Sans");
    EXPECT_EQ(fm.lEmHeight, 13); // 10 points at 96 pels per inch
    EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender);
    EXPECT_GT(fm.lMaxAscender, fm.lMaxDescender);
    POINTL box[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(m.hps, 5, "Hello", TXTBOX_COUNT, box));
    EXPECT_EQ(box[TXTBOX_TOPLEFT].y, fm.lMaxAscender);
    EXPECT_EQ(box[TXTBOX_BOTTOMLEFT].y, -fm.lMaxDescender);
    LONG w = box[TXTBOX_CONCAT].x;
    EXPECT_GT(w, 20);
    EXPECT_LT(w, 50);
    POINTL two[TXTBOX_COUNT];
    GpiQueryTextBox(m.hps, 10, "HelloHello", TXTBOX_COUNT, two);
    EXPECT_EQ(two[TXTBOX_CONCAT].x, 2 * w); // no kerning: widths add up
    // drawn text: only foreground pels, inside the text box, none anti-aliased
    GpiSetColor(m.hps, CLR_WHITE);
    POINTL at{5, 10};
    ASSERT_EQ(GpiCharStringAt(m.hps, &at, 5, "Hello"), GPI_OK);
    int set = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 120; x++) {
            uint32_t c = m.At(x, y);
            ASSERT_TRUE(c == 0 || c == 0xFFFFFF) << x << "," << y;
            if (c) {
                set++;
                EXPECT_GE(x, 5);
                EXPECT_LT(x, 5 + w);
                EXPECT_GE(y, 10 - fm.lMaxDescender);
                EXPECT_LT(y, 10 + fm.lMaxAscender);
            }
        }
    EXPECT_GT(set, 40);
    POINTL cur;
    GpiQueryCurrentPosition(m.hps, &cur);
    EXPECT_EQ(cur.x, 5 + w);
    // the same text twice gives the same pels; a bigger font is wider
    Mem m2(120, 30);
    GpiSetColor(m2.hps, CLR_WHITE);
    GpiCharStringAt(m2.hps, &at, 5, "Hello");
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 120; x++)
            ASSERT_EQ(m.At(x, y), m2.At(x, y));
    const gpi::Font *big = gpi::FindFont("12.Helv");
    ASSERT_NE(big, nullptr);
    EXPECT_GT(gpi::TextWidth(*big, "Hello", 5), w);
    const gpi::Font *mono = gpi::FindFont("10.System Monospaced");
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(gpi::TextWidth(*mono, "iiii", 4), gpi::TextWidth(*mono, "WWWW", 4));
}

// Header of either version with room for a 256-entry colour table behind it.
struct InfoBuf {
    alignas(4) uint8_t b[64 + 256 * 4] = {};
    PBITMAPINFO2 p()
    {
        return reinterpret_cast<PBITMAPINFO2>(b);
    }
    void V1(int w, int h, int bits)
    {
        BITMAPINFOHEADER v{12, (USHORT)w, (USHORT)h, 1, (USHORT)bits};
        memcpy(b, &v, sizeof v);
    }
    void V2(int w, int h, int bits)
    {
        BITMAPINFOHEADER2 v{};
        v.cbFix = sizeof v;
        v.cx = (ULONG)w;
        v.cy = (ULONG)h;
        v.cPlanes = 1;
        v.cBitCount = (USHORT)bits;
        memcpy(b, &v, sizeof v);
    }
};

TEST(Gpi, BitmapBitsInEveryFormat)
{
    Mem m(5, 3);
    // three lines: red, green, white at the bottom, middle, top
    const LONG colors[3] = {CLR_RED, CLR_GREEN, CLR_WHITE};
    for (int y = 0; y < 3; y++) {
        GpiSetColor(m.hps, colors[y]);
        POINTL a{0, y}, b{4, y};
        GpiMove(m.hps, &a);
        GpiLine(m.hps, &b);
    }
    struct Fmt {
        bool v1;
        int bits;
        int line;
    };
    const Fmt fmts[] = {{true, 24, 16},  {false, 24, 16}, {true, 8, 8},
                        {false, 16, 12}, {false, 4, 4},   {true, 1, 4}};
    for (const Fmt &f : fmts) {
        InfoBuf info;
        f.v1 ? info.V1(5, 3, f.bits) : info.V2(5, 3, f.bits);
        std::vector<uint8_t> bits(3 * (size_t)f.line, 0xAA);
        ASSERT_EQ(GpiQueryBitmapBits(m.hps, 0, 3, bits.data(), info.p()), 3) << f.bits;
        // write them into a second bitmap and compare the pels
        Mem copy(5, 3);
        ASSERT_EQ(GpiSetBitmapBits(copy.hps, 0, 3, bits.data(), info.p()), 3) << f.bits;
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++) {
                uint32_t want = m.At(x, y);
                if (f.bits == 1)
                    want = y == 0 ? 0x000000 : 0xFFFFFF; // red is dark, green light
                EXPECT_EQ(copy.At(x, y), want) << "bits " << f.bits << " at " << x << "," << y;
            }
    }
    // 24 bits: blue, green, red bytes, line 0 first, padded to 4 bytes
    InfoBuf info;
    info.V1(5, 3, 24);
    std::vector<uint8_t> b24(48);
    GpiQueryBitmapBits(m.hps, 0, 3, b24.data(), info.p());
    EXPECT_EQ(b24[0], 0);
    EXPECT_EQ(b24[2], 0xFF);
    EXPECT_EQ(b24[16 + 1], 0xFF);
    // one line from the middle, and lines beyond the top
    std::vector<uint8_t> one(16);
    EXPECT_EQ(GpiQueryBitmapBits(m.hps, 1, 1, one.data(), info.p()), 1);
    EXPECT_EQ(one[1], 0xFF);
    EXPECT_EQ(GpiQueryBitmapBits(m.hps, 2, 5, b24.data(), info.p()), 1);
    EXPECT_EQ(GpiQueryBitmapBits(m.hps, 3, 1, b24.data(), info.p()), 0);
    // the 8-bit colour table is the system palette
    InfoBuf i8;
    i8.V1(5, 3, 8);
    std::vector<uint8_t> b8(24);
    GpiQueryBitmapBits(m.hps, 0, 3, b8.data(), i8.p());
    const RGB *tbl = reinterpret_cast<const RGB *>(i8.b + 12);
    EXPECT_EQ(tbl[b8[0]].bRed, 0xFF);
    EXPECT_EQ(tbl[b8[0]].bGreen, 0);
}

TEST(Gpi, BitmapHeadersAndErrors)
{
    Mem m(4, 4);
    BITMAPINFOHEADER h1{12, 0, 0, 0, 0};
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(m.hbm, reinterpret_cast<PBITMAPINFOHEADER2>(&h1)));
    EXPECT_EQ(h1.cx, 4);
    EXPECT_EQ(h1.cBitCount, 24);
    BITMAPINFOHEADER2 h2{};
    h2.cbFix = sizeof h2;
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(m.hbm, &h2));
    EXPECT_EQ(h2.cy, 4u);
    EXPECT_EQ(h2.cbImage, 48u);
    // zero size, planes other than 1, an unknown bit count, a wrong header size
    const BITMAPINFOHEADER bad[] = {{12, 0, 5, 1, 24},
                                    {12, 5, 0, 1, 24},
                                    {12, 5, 5, 2, 24},
                                    {12, 5, 5, 1, 7},
                                    {10, 5, 5, 1, 24}};
    for (const auto &b : bad) {
        BITMAPINFOHEADER c = b;
        EXPECT_EQ(
            GpiCreateBitmap(m.hps, reinterpret_cast<PBITMAPINFOHEADER2>(&c), 0, nullptr, nullptr),
            0u);
    }
    // a selected bitmap cannot be deleted or selected elsewhere
    EXPECT_FALSE(GpiDeleteBitmap(m.hbm));
    Mem other(2, 2);
    EXPECT_EQ(GpiSetBitmap(other.hps, m.hbm), HBM_ERROR);
    EXPECT_EQ(GpiSetBitmap(m.hps, m.hbm), m.hbm); // again into its own PS
    EXPECT_EQ(GpiQueryBitmapBits(0x1234, 0, 1, nullptr, nullptr), GPI_ALTERROR);
}

TEST(Gpi, BitBltCopiesThroughRasterOperations)
{
    Mem src(4, 4), dst(6, 6);
    GpiSetColor(src.hps, CLR_RED);
    POINTL a{0, 0}, b{3, 3};
    GpiMove(src.hps, &a);
    GpiBox(src.hps, DRO_FILL, &b, 0, 0);
    GpiSetColor(src.hps, CLR_BLUE);
    POINTL p{0, 0};
    GpiSetPel(src.hps, &p);
    GpiSetColor(dst.hps, CLR_GREEN);
    POINTL c{0, 0}, d{5, 5};
    GpiMove(dst.hps, &c);
    GpiBox(dst.hps, DRO_FILL, &d, 0, 0);
    POINTL pts[4] = {{1, 1}, {5, 5}, {0, 0}, {4, 4}};
    ASSERT_EQ(GpiBitBlt(dst.hps, src.hps, 3, pts, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(dst.At(1, 1), 0x0000FFu);
    EXPECT_EQ(dst.At(4, 4), 0xFF0000u);
    EXPECT_EQ(dst.At(5, 5), 0x00FF00u); // upper right excluded
    EXPECT_EQ(dst.At(0, 0), 0x00FF00u);
    ASSERT_EQ(GpiBitBlt(dst.hps, src.hps, 3, pts, ROP_SRCPAINT, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(dst.At(4, 4), 0xFF0000u);
    ASSERT_EQ(GpiBitBlt(dst.hps, src.hps, 3, pts, ROP_SRCINVERT, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(dst.At(4, 4), 0x000000u);
    POINTL two[2] = {{0, 0}, {6, 6}};
    ASSERT_EQ(GpiBitBlt(dst.hps, 0, 2, two, ROP_DSTINVERT, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(dst.At(4, 4), 0xFFFFFFu);
    EXPECT_EQ(dst.At(0, 0), 0xFF00FFu);
    GpiSetColor(dst.hps, CLR_CYAN);
    ASSERT_EQ(GpiBitBlt(dst.hps, 0, 2, two, ROP_PATCOPY, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(dst.At(3, 3), 0x00FFFFu);
    // stretching 4 x 4 onto 2 x 2 takes every other pel
    POINTL st[4] = {{0, 0}, {2, 2}, {0, 0}, {4, 4}};
    ASSERT_EQ(GpiBitBlt(dst.hps, src.hps, 4, st, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(dst.At(0, 0), 0x0000FFu);
    EXPECT_EQ(dst.At(1, 1), 0xFF0000u);
    // a source ROP without a source, too few points
    EXPECT_EQ(GpiBitBlt(dst.hps, 0, 2, two, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
    EXPECT_EQ(GpiBitBlt(dst.hps, src.hps, 1, two, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR);
    // the general raster operation equals the named ones
    for (uint32_t rop :
         {0xCCu, 0xEEu, 0x88u, 0x66u, 0x33u, 0xF0u, 0x55u, 0x00u, 0xFFu, 0x44u, 0x11u, 0xBBu})
        for (uint32_t s : {0x123456u, 0xFF00FFu})
            for (uint32_t dd : {0xABCDEFu, 0x000000u}) {
                uint32_t named = gpi::ApplyRop(rop, s, dd, 0x0F0F0F);
                uint32_t r = 0;
                for (int k = 0; k < 8; k++)
                    if (rop & (1u << k))
                        r |= ((k & 4) ? 0x0F0F0Fu : ~0x0F0F0Fu) & ((k & 2) ? s : ~s) &
                             ((k & 1) ? dd : ~dd);
                EXPECT_EQ(named, r & 0xFFFFFF) << std::hex << rop;
            }
}

TEST(Gpi, EightBitDeviceKeepsPaletteColours)
{
    Mem m(4, 1, 8);
    const LONG colors[] = {CLR_PALEGRAY, CLR_DARKCYAN, CLR_BLACK, CLR_WHITE};
    for (int x = 0; x < 4; x++) {
        GpiSetColor(m.hps, colors[x]);
        POINTL p{x, 0};
        GpiSetPel(m.hps, &p);
    }
    EXPECT_EQ(m.At(0, 0), 0xCCCCCCu);
    EXPECT_EQ(m.At(1, 0), 0x008080u);
    EXPECT_EQ(m.At(3, 0), 0xFFFFFFu);
    EXPECT_EQ(gpi::NearestIndex(0xCCCCCC), CLR_PALEGRAY);
    gpi::Surface s;
    ASSERT_TRUE(s.Alloc(1, 1, 16));
    s.Put(0, 0, 0xFF8040);
    EXPECT_EQ(s.Get(0, 0), 0xFF8242u); // 5-6-5 keeps the high bits
}

} // namespace

namespace {

// WinDrawText on a memory PS: the extent for each alignment, one line per call with
// DT_WORDBREAK, the mnemonic's underline, the erased rectangle.
TEST(WinDrawText, AlignmentWordBreakMnemonic)
{
    Mem m(200, 60);
    GpiCreateLogColorTable(m.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(m.hps, sizeof fm, &fm);
    POINTL box[TXTBOX_COUNT];
    GpiQueryTextBox(m.hps, 3, "Abc", TXTBOX_COUNT, box);
    LONG w = box[TXTBOX_CONCAT].x;
    struct Case {
        ULONG fl;
        LONG left, bottom;
    };
    const RECTL area{10, 10, 110, 50};
    const Case cases[] = {
        {DT_LEFT | DT_TOP, 10, 50 - fm.lMaxBaselineExt},
        {DT_CENTER | DT_TOP, 10 + (100 - w) / 2, 50 - fm.lMaxBaselineExt},
        {DT_RIGHT | DT_BOTTOM, 110 - w, 10},
        {DT_LEFT | DT_VCENTER, 10, 10 + (40 - fm.lMaxBaselineExt) / 2},
    };
    for (const Case &c : cases) {
        RECTL r = area;
        EXPECT_EQ(WinDrawText(m.hps, -1, "Abc", &r, 0, 0, c.fl | DT_QUERYEXTENT), 3);
        EXPECT_EQ(r.xLeft, c.left) << std::hex << c.fl;
        EXPECT_EQ(r.xRight, c.left + w) << std::hex << c.fl;
        EXPECT_EQ(r.yBottom, c.bottom) << std::hex << c.fl;
        EXPECT_EQ(r.yTop - r.yBottom, fm.lMaxBaselineExt);
    }
    // word breaks: as many words as fit, the spaces after them used as well
    const char *text = "one two three four";
    RECTL narrow{0, 0, 60, 60};
    LONG used = WinDrawText(m.hps, -1, text, &narrow, 0, 0, DT_WORDBREAK | DT_QUERYEXTENT);
    EXPECT_GT(used, 0);
    EXPECT_LT(used, 18);
    EXPECT_EQ(text[used - 1], ' ');
    EXPECT_LE(narrow.xRight - narrow.xLeft, 60);
    RECTL one{0, 0, 5, 60}; // narrower than a word: the first word anyway
    EXPECT_EQ(WinDrawText(m.hps, -1, text, &one, 0, 0, DT_WORDBREAK | DT_QUERYEXTENT), 4);
    EXPECT_EQ(WinDrawText(m.hps, -1, "a\nb", &one, 0, 0, DT_QUERYEXTENT), 2); // one line
    // erase and draw: the background fills the rectangle, the mnemonic mark is not drawn but
    // underlines its letter
    RECTL r = area;
    WinDrawText(m.hps, -1, "~Abc", &r, 0xFF0000, 0x00FF00,
                DT_LEFT | DT_BOTTOM | DT_MNEMONIC | DT_ERASERECT);
    EXPECT_EQ(m.At(109, 49), 0x00FF00u);
    int red = 0;
    for (int x = 10; x < 10 + w; x++)
        for (int y = 10; y < 50; y++)
            red += m.At(x, y) == 0xFF0000u;
    EXPECT_GT(red, 20);
    LONG under = 10 + fm.lMaxDescender - std::min<LONG>(2, fm.lMaxDescender);
    EXPECT_EQ(m.At(11, under), 0xFF0000u);         // under the A
    EXPECT_EQ(m.At(10 + w - 1, under), 0x00FF00u); // not under the c
    // the text is clipped to the rectangle
    Mem c(40, 20);
    GpiCreateLogColorTable(c.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL tiny{0, 0, 5, 20};
    WinDrawText(c.hps, -1, "WWWW", &tiny, 0xFFFFFF, 0, DT_LEFT | DT_VCENTER);
    for (int x = 5; x < 40; x++)
        for (int y = 0; y < 20; y++)
            ASSERT_EQ(c.At(x, y), 0u) << x << "," << y;
}

} // namespace

namespace {

// WinDrawBorder: a frame of cx by cy pels in the foreground, the interior with DB_INTERIOR;
// WinDrawBitmap: a bitmap made with CBM_INIT drawn at a point and stretched.
TEST(WinDraw, BorderAndBitmap)
{
    Mem m(20, 20);
    GpiCreateLogColorTable(m.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL r{2, 2, 12, 10};
    ASSERT_TRUE(WinDrawBorder(m.hps, &r, 2, 1, 0xFF0000, 0x00FF00, DB_INTERIOR));
    EXPECT_EQ(m.At(2, 5), 0xFF0000u); // left, 2 wide
    EXPECT_EQ(m.At(3, 5), 0xFF0000u);
    EXPECT_EQ(m.At(4, 5), 0x00FF00u); // interior
    EXPECT_EQ(m.At(7, 9), 0xFF0000u); // top, 1 high
    EXPECT_EQ(m.At(7, 8), 0x00FF00u);
    EXPECT_EQ(m.At(12, 5), 0x000000u); // outside
    RECTL s{14, 2, 18, 6};
    WinDrawBorder(m.hps, &s, 1, 1, 0, 0, DB_RAISED);
    EXPECT_EQ(m.At(14, 5), WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0) & 0xFFFFFF);
    EXPECT_EQ(m.At(17, 2), WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0) & 0xFFFFFF);

    // a 2 x 2 bitmap of 8 bits through a colour table: red, green / blue, white (bottom line first)
    struct {
        BITMAPINFOHEADER h{12, 2, 2, 1, 8};
        RGB table[256] = {};
    } info;
    info.table[1] = {0, 0, 0xFF};
    info.table[2] = {0, 0xFF, 0};
    info.table[3] = {0xFF, 0, 0};
    info.table[4] = {0xFF, 0xFF, 0xFF};
    BYTE bits[8] = {1, 2, 0, 0, 3, 4, 0, 0};
    HBITMAP bm = GpiCreateBitmap(m.hps, reinterpret_cast<PBITMAPINFOHEADER2>(&info.h), CBM_INIT,
                                 bits, reinterpret_cast<PBITMAPINFO2>(&info));
    ASSERT_NE(bm, 0u);
    Mem d(10, 10);
    POINTL at{1, 1};
    ASSERT_TRUE(WinDrawBitmap(d.hps, bm, nullptr, &at, 0, 0, DBM_NORMAL));
    EXPECT_EQ(d.At(1, 1), 0xFF0000u);
    EXPECT_EQ(d.At(2, 1), 0x00FF00u);
    EXPECT_EQ(d.At(1, 2), 0x0000FFu);
    EXPECT_EQ(d.At(2, 2), 0xFFFFFFu);
    RECTL big{4, 4, 8, 8};
    ASSERT_TRUE(
        WinDrawBitmap(d.hps, bm, nullptr, reinterpret_cast<PPOINTL>(&big), 0, 0, DBM_STRETCH));
    EXPECT_EQ(d.At(4, 4), 0xFF0000u);
    EXPECT_EQ(d.At(5, 5), 0xFF0000u);
    EXPECT_EQ(d.At(7, 7), 0xFFFFFFu);
    ASSERT_TRUE(WinDrawBitmap(d.hps, bm, nullptr, &at, 0, 0, DBM_INVERT));
    EXPECT_EQ(d.At(1, 1), 0x00FFFFu);
    EXPECT_TRUE(GpiDeleteBitmap(bm));
}

} // namespace
