/*
 * dlgtemplate_test.cpp: dialog templates built in code and read back by the dialog manager's
 * checker: a nested tree survives the round trip, and every kind of damage to a block (lengths,
 * offsets, children counts) is refused before anything would be created.
 */
#include "dlgtemplate.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>

namespace {

pm::DlgItem Sample()
{
    pm::DlgItem d =
        pm::DlgFrame("Settings", 300, 10, 20, 300, 200, WS_VISIBLE, FCF_TITLEBAR | FCF_DLGBORDER);
    d.Add(pm::DlgControl(WC_BUTTON, "OK", DID_OK, 5, 5, 60, 20,
                         WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT));
    pm::DlgItem &group = d.Add(pm::DlgControl("AppPanel", "", 10, 5, 40, 200, 100, WS_VISIBLE));
    group.Add(pm::DlgControl(WC_STATIC, std::string(1500, 'z'), 11, 1, 2, 3, 4, SS_TEXT));
    pm::DlgItem &box =
        group.Add(pm::DlgControl(WC_BUTTON, "Box", 12, -3, -4, 50, 12, BS_AUTO3STATE));
    BTNCDATA bd{sizeof(BTNCDATA), 2, 0, 0};
    box.ctlData.assign(reinterpret_cast<BYTE *>(&bd), reinterpret_cast<BYTE *>(&bd) + sizeof bd);
    d.Add(pm::DlgControl(WC_BUTTON, "", DID_CANCEL, 70, 5, 60, 20, BS_PUSHBUTTON));
    return d;
}

const DLGTEMPLATE *AsTemplate(const std::vector<BYTE> &b)
{
    return reinterpret_cast<const DLGTEMPLATE *>(b.data());
}

TEST(DlgTemplate, NestedTreeRoundTrips)
{
    std::vector<BYTE> block = pm::BuildDlgTemplate(Sample(), 2);
    const DLGTEMPLATE *t = AsTemplate(block);
    EXPECT_EQ(t->cbTemplate, block.size());
    EXPECT_EQ(t->citems, 6u);
    EXPECT_EQ(t->iItemFocus, 2);

    ctl::DlgItemView root;
    ASSERT_TRUE(ctl::ReadDlgTemplate(t, root));
    EXPECT_EQ(root.cls, "#1");
    EXPECT_EQ(root.text, "Settings");
    EXPECT_EQ(root.item.id, 300);
    EXPECT_EQ(root.item.cx, 300);
    ASSERT_NE(root.ctlData, nullptr);
    FRAMECDATA fcd;
    std::memcpy(&fcd, root.ctlData, sizeof fcd);
    EXPECT_EQ(fcd.flCreateFlags, FCF_TITLEBAR | FCF_DLGBORDER);

    ASSERT_EQ(root.children.size(), 3u);
    EXPECT_EQ(root.children[0].text, "OK");
    EXPECT_EQ(root.children[0].item.flStyle, WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT);
    EXPECT_EQ(root.children[0].ctlData, nullptr);
    const auto &group = root.children[1];
    EXPECT_EQ(group.cls, "AppPanel");
    ASSERT_EQ(group.children.size(), 2u);
    EXPECT_EQ(group.children[0].text, std::string(1500, 'z'));
    const auto &box = group.children[1];
    EXPECT_EQ(box.item.x, -3);
    EXPECT_EQ(box.item.y, -4);
    ASSERT_EQ(box.item.cbCtlData, sizeof(BTNCDATA));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(box.ctlData) % 8, 0u);
    EXPECT_EQ(reinterpret_cast<const BTNCDATA *>(box.ctlData)->fsCheckState, 2);
    EXPECT_EQ(root.children[2].text, "");
    EXPECT_EQ(root.children[2].item.id, DID_CANCEL);
}

// Damage done to a good block; each must make the reader refuse it.
struct Damage {
    const char *what;
    std::function<void(std::vector<BYTE> &)> apply;
};

DLGTEMPLATE &Head(std::vector<BYTE> &b)
{
    return *reinterpret_cast<DLGTEMPLATE *>(b.data());
}
DLGTITEM &Item(std::vector<BYTE> &b, size_t i)
{
    return reinterpret_cast<DLGTITEM *>(b.data() + Head(b).offadlgti)[i];
}

TEST(DlgTemplate, DamagedBlocksAreRefused)
{
    const Damage cases[] = {
        {"size smaller than the header",
         [](auto &b) { Head(b).cbTemplate = sizeof(DLGTEMPLATE) - 1; }},
        {"size cuts off the strings", [](auto &b) { Head(b).cbTemplate -= 4; }},
        {"no items", [](auto &b) { Head(b).citems = 0; }},
        {"more items than the block holds", [](auto &b) { Head(b).citems = 0x10000000; }},
        {"item array inside the header", [](auto &b) { Head(b).offadlgti = 4; }},
        {"text beyond the block", [](auto &b) { Item(b, 1).offText = Head(b).cbTemplate - 1; }},
        {"text length overflows", [](auto &b) { Item(b, 3).cchText = 0xFFFFFFF0u; }},
        {"class name at offset 0", [](auto &b) { Item(b, 2).offClassName = 0; }},
        {"control data beyond the block", [](auto &b) { Item(b, 4).cbCtlData = 0x7FFFFFFF; }},
        {"misaligned control data", [](auto &b) { Item(b, 4).offCtlData += 1; }},
        {"children count beyond the items", [](auto &b) { Item(b, 5).cChildren = 1; }},
        {"items left over", [](auto &b) { Item(b, 0).cChildren = 2; }},
    };
    for (const auto &c : cases) {
        std::vector<BYTE> block = pm::BuildDlgTemplate(Sample());
        ctl::DlgItemView root;
        ASSERT_TRUE(ctl::ReadDlgTemplate(AsTemplate(block), root))
            << "undamaged, before: " << c.what;
        c.apply(block);
        ctl::DlgItemView again;
        EXPECT_FALSE(ctl::ReadDlgTemplate(AsTemplate(block), again)) << c.what;
    }
    ctl::DlgItemView none;
    EXPECT_FALSE(ctl::ReadDlgTemplate(nullptr, none));
}

} // namespace
