/*
 * Checks the multisite window against a table of designed controls, then checks the window as a
 * whole. Each test opens a fresh TForm1 on a temporary database through open(), after the fixture
 * has started the Qt application and installed the fonts. The table drives most checks: each
 * control's panel, position, size and visibility, its caption or bound field, that no extra
 * children exist, and that positions hold after a resize. Separate tests cover the window title,
 * font, panel colours and centring, the Tab order in keyboardOrder, and which controls each
 * display mode hides.
 */
#include "QtApp.h"
#include "TempDatabase.h"
#include "TestHelpers.h"
#include "multisite/Unit1.h"

#include "platform/ErrorBox.h"
#include "platform/Fonts.h"
#include "widgets/Colors.h"
#include "widgets/DBEdit.h"
#include "widgets/DataSource.h"
#include "widgets/Shape.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>
#include <set>

namespace {

// The window as designed: every control, its panel, left, top, width and
// height, and its caption (labels, buttons) or field (data-aware boxes).
// Width 0: a label that sizes itself to its caption.
struct Designed {
    // Object name, found with findChild. Its prefix (Label, Button, DBEdit, Edit, Shape) must
    // match the widget's class, as the first test checks.
    const char* name;
    // Object name of the widget's direct parent, either Panel1 or Panel2. The left and top values
    // are relative to that panel.
    const char* panel;
    // Width 0 is not compared exactly; the test only requires the widget to be at least as wide as
    // its caption in the widget's font. Height is always compared exactly.
    int left, top, width, height;
    // Caption for labels and buttons, the data field name for DBEdit boxes, and empty for Edit
    // boxes and shapes.
    const char* text;
    // Name of the data source a DBEdit reports. Only DBEdit24 and DBEdit25 use DataSource2.
    // Entries of other kinds leave it empty, and it is not checked for them.
    const char* dataSource;
};
// This order is not the Tab order, which keyboardOrder holds. Every name here must exist, or the
// first test's ASSERT ends that test. Any direct child of a panel missing from this table fails
// the second test.
const Designed designed[] = {
    {"Label1", "Panel1", 8, 8, 35, 12, "個人ID", ""},
    {"DBEdit1", "Panel1", 8, 21, 49, 20, "個人id", "DataSource1"},
    {"Label2", "Panel1", 64, 8, 45, 12, "カナ氏名", ""},
    {"DBEdit2", "Panel1", 64, 21, 121, 20, "カナ氏名", "DataSource1"},
    {"Label3", "Panel1", 192, 8, 24, 12, "氏名", ""},
    {"DBEdit3", "Panel1", 192, 21, 121, 20, "氏名", "DataSource1"},
    {"Label14", "Panel1", 320, 8, 36, 12, "負担率", ""},
    {"DBEdit17", "Panel1", 320, 21, 65, 20, "負担率", "DataSource1"},
    {"Label19", "Panel1", 392, 8, 60, 12, "負傷部位数", ""},
    {"DBEdit22", "Panel1", 392, 21, 41, 20, "負傷部位数", "DataSource1"},
    {"Button110", "Panel1", 608, 0, 57, 25, "ヘルプ", ""},
    {"Button76", "Panel1", 664, 0, 75, 25, "強制編集", ""},
    {"Button77", "Panel1", 736, 0, 75, 25, "編集終了", ""},
    {"Button75", "Panel1", 832, 0, 65, 25, "戻る", ""},
    {"Label4", "Panel2", 8, 8, 0, 12, "初検料", ""},
    {"DBEdit4", "Panel2", 8, 24, 73, 20, "初検料", "DataSource1"},
    {"Label5", "Panel2", 88, 8, 0, 12, "初検時相談支援料", ""},
    {"DBEdit5", "Panel2", 88, 24, 41, 20, "初検時相談支援料", "DataSource1"},
    {"Label42", "Panel2", 208, 8, 0, 12, "再検料", ""},
    {"DBEdit38", "Panel2", 208, 24, 49, 20, "再検料", "DataSource1"},
    {"Label15", "Panel2", 272, 8, 0, 12, "年月日", ""},
    {"DBEdit18", "Panel2", 272, 24, 81, 20, "年月日", "DataSource1"},
    {"Label6", "Panel2", 368, 8, 0, 12, "施術情報提供料", ""},
    {"DBEdit6", "Panel2", 368, 24, 65, 20, "施術情報提供料", "DataSource1"},
    {"Label7", "Panel2", 456, 8, 0, 12, "冷罨法料1", ""},
    {"DBEdit10", "Panel2", 456, 24, 41, 20, "冷罨法料1", "DataSource1"},
    {"Label8", "Panel2", 520, 8, 0, 12, "冷罨法料2", ""},
    {"DBEdit11", "Panel2", 520, 24, 41, 20, "冷罨法料2", "DataSource1"},
    {"Label9", "Panel2", 584, 8, 0, 12, "冷罨法料3", ""},
    {"DBEdit12", "Panel2", 584, 24, 33, 20, "冷罨法料3", "DataSource1"},
    {"Label10", "Panel2", 648, 8, 0, 12, "時間外加算", ""},
    {"DBEdit13", "Panel2", 648, 24, 57, 20, "時間外加算", "DataSource1"},
    {"Label11", "Panel2", 720, 8, 0, 12, "深夜加算", ""},
    {"DBEdit14", "Panel2", 720, 24, 65, 20, "深夜加算", "DataSource1"},
    {"Label12", "Panel2", 792, 8, 0, 12, "休日加算", ""},
    {"DBEdit15", "Panel2", 792, 24, 65, 20, "休日加算", "DataSource1"},
    {"Label26", "Panel2", 8, 48, 0, 12, "初回処置１", ""},
    {"Edit1", "Panel2", 8, 64, 73, 20, "", ""},
    {"Label27", "Panel2", 88, 48, 0, 12, "初回処置２", ""},
    {"Edit2", "Panel2", 88, 64, 73, 20, "", ""},
    {"Label28", "Panel2", 168, 48, 0, 12, "初回処置３", ""},
    {"Edit3", "Panel2", 168, 64, 65, 20, "", ""},
    {"Label29", "Panel2", 248, 48, 0, 12, "初回処置４", ""},
    {"Edit4", "Panel2", 248, 64, 65, 20, "", ""},
    {"Label30", "Panel2", 336, 48, 0, 12, "初回処置５", ""},
    {"Edit5", "Panel2", 336, 64, 73, 20, "", ""},
    {"Label33", "Panel2", 456, 48, 0, 12, "後療料1", ""},
    {"DBEdit29", "Panel2", 456, 64, 49, 20, "後療料1", "DataSource1"},
    {"Label34", "Panel2", 520, 48, 0, 12, "後療料2", ""},
    {"DBEdit30", "Panel2", 520, 64, 49, 20, "後療料2", "DataSource1"},
    {"Label35", "Panel2", 584, 48, 0, 12, "後療料3", ""},
    {"DBEdit31", "Panel2", 584, 64, 49, 20, "後療料3", "DataSource1"},
    {"Label13", "Panel2", 648, 48, 0, 12, "往療料", ""},
    {"DBEdit16", "Panel2", 648, 64, 57, 20, "往療料", "DataSource1"},
    {"Label22", "Panel2", 720, 48, 0, 12, "夜間暴風難路", ""},
    {"DBEdit25", "Panel2", 720, 64, 57, 20, "夜間暴風難路", "DataSource2"},
    {"Label21", "Panel2", 808, 48, 0, 12, "金属副子", ""},
    {"DBEdit24", "Panel2", 808, 64, 57, 20, "金属副子", "DataSource2"},
    {"Label36", "Panel2", 456, 88, 0, 12, "温罨法1", ""},
    {"DBEdit32", "Panel2", 456, 104, 41, 20, "温罨法料1", "DataSource1"},
    {"Label37", "Panel2", 520, 88, 0, 12, "温罨法2", ""},
    {"DBEdit33", "Panel2", 520, 104, 41, 20, "温罨法料2", "DataSource1"},
    {"Label38", "Panel2", 584, 88, 0, 12, "温罨法3", ""},
    {"DBEdit34", "Panel2", 584, 104, 41, 20, "温罨法料3", "DataSource1"},
    {"Label39", "Panel2", 456, 128, 0, 12, "電療料1", ""},
    {"DBEdit35", "Panel2", 456, 144, 41, 20, "電療料1", "DataSource1"},
    {"Label40", "Panel2", 520, 128, 0, 12, "電療料2", ""},
    {"DBEdit36", "Panel2", 520, 144, 41, 20, "電療料2", "DataSource1"},
    {"Label41", "Panel2", 584, 128, 0, 12, "電療料3", ""},
    {"DBEdit37", "Panel2", 584, 144, 41, 20, "電療料3", "DataSource1"},
    {"Button2", "Panel2", 8, 88, 73, 25, "捻挫打撲1", ""},
    {"Button3", "Panel2", 88, 88, 73, 25, "捻挫打撲2", ""},
    {"Button4", "Panel2", 168, 88, 73, 25, "捻挫打撲3", ""},
    {"Button5", "Panel2", 248, 88, 81, 25, "捻挫打撲4", ""},
    {"Button6", "Panel2", 336, 88, 81, 25, "捻挫打撲5", ""},
    {"Button7", "Panel2", 8, 112, 65, 25, "骨折A1", ""},
    {"Button8", "Panel2", 88, 112, 65, 25, "骨折A2", ""},
    {"Button9", "Panel2", 168, 112, 65, 25, "骨折A3", ""},
    {"Button10", "Panel2", 248, 112, 65, 25, "骨折A4", ""},
    {"Button11", "Panel2", 336, 112, 65, 25, "骨折A5", ""},
    {"Button12", "Panel2", 8, 136, 65, 25, "骨折B1", ""},
    {"Button13", "Panel2", 88, 136, 65, 25, "骨折B2", ""},
    {"Button14", "Panel2", 168, 136, 65, 25, "骨折B3", ""},
    {"Button15", "Panel2", 248, 136, 65, 25, "骨折B4", ""},
    {"Button16", "Panel2", 336, 136, 65, 25, "骨折B5", ""},
    {"Button17", "Panel2", 8, 160, 75, 25, "不全骨折C1", ""},
    {"Button18", "Panel2", 88, 160, 75, 25, "不全骨折C2", ""},
    {"Button19", "Panel2", 168, 160, 75, 25, "不全骨折C3", ""},
    {"Button20", "Panel2", 248, 160, 75, 25, "不全骨折C4", ""},
    {"Button21", "Panel2", 336, 160, 75, 25, "不全骨折C5", ""},
    {"Button22", "Panel2", 8, 184, 75, 25, "不全骨折D1", ""},
    {"Button23", "Panel2", 88, 184, 75, 25, "不全骨折D2", ""},
    {"Button24", "Panel2", 168, 184, 75, 25, "不全骨折D3", ""},
    {"Button25", "Panel2", 248, 184, 75, 25, "不全骨折D4", ""},
    {"Button26", "Panel2", 336, 184, 75, 25, "不全骨折D5", ""},
    {"Button27", "Panel2", 8, 208, 75, 25, "不全骨折E1", ""},
    {"Button28", "Panel2", 88, 208, 75, 25, "不全骨折E2", ""},
    {"Button29", "Panel2", 168, 208, 75, 25, "不全骨折E3", ""},
    {"Button30", "Panel2", 248, 208, 75, 25, "不全骨折E4", ""},
    {"Button31", "Panel2", 336, 208, 75, 25, "不全骨折E5", ""},
    {"Button32", "Panel2", 8, 232, 75, 25, "不全骨折F1", ""},
    {"Button33", "Panel2", 88, 232, 75, 25, "不全骨折F2", ""},
    {"Button34", "Panel2", 168, 232, 75, 25, "不全骨折F3", ""},
    {"Button35", "Panel2", 248, 232, 75, 25, "不全骨折F4", ""},
    {"Button36", "Panel2", 336, 232, 75, 25, "不全骨折F5", ""},
    {"Button37", "Panel2", 8, 256, 65, 25, "脱臼G1", ""},
    {"Button38", "Panel2", 88, 256, 65, 25, "脱臼G2", ""},
    {"Button39", "Panel2", 168, 256, 65, 25, "脱臼G3", ""},
    {"Button40", "Panel2", 248, 256, 73, 25, "脱臼G4", ""},
    {"Button41", "Panel2", 336, 256, 65, 25, "脱臼G5", ""},
    {"Button42", "Panel2", 8, 280, 65, 25, "脱臼H1", ""},
    {"Button43", "Panel2", 88, 280, 65, 25, "脱臼H2", ""},
    {"Button44", "Panel2", 168, 280, 65, 25, "脱臼H3", ""},
    {"Button45", "Panel2", 248, 280, 73, 25, "脱臼H4", ""},
    {"Button46", "Panel2", 336, 280, 65, 25, "脱臼H5", ""},
    {"Button47", "Panel2", 8, 304, 65, 25, "脱臼J1", ""},
    {"Button48", "Panel2", 88, 304, 65, 25, "脱臼J2", ""},
    {"Button49", "Panel2", 168, 304, 65, 25, "脱臼J3", ""},
    {"Button50", "Panel2", 248, 304, 73, 25, "脱臼J4", ""},
    {"Button51", "Panel2", 336, 304, 65, 25, "脱臼J5", ""},
    {"Button52", "Panel2", 8, 328, 65, 25, "脱臼K1", ""},
    {"Button53", "Panel2", 88, 328, 65, 25, "脱臼K2", ""},
    {"Button54", "Panel2", 168, 328, 65, 25, "脱臼K3", ""},
    {"Button55", "Panel2", 248, 328, 73, 25, "脱臼K4", ""},
    {"Button56", "Panel2", 336, 328, 65, 25, "脱臼K5", ""},
    {"Button105", "Panel2", 8, 352, 65, 25, "リセット1", ""},
    {"Button106", "Panel2", 88, 352, 65, 25, "リセット2", ""},
    {"Button107", "Panel2", 168, 352, 65, 25, "リセット3", ""},
    {"Button108", "Panel2", 248, 352, 73, 25, "リセット4", ""},
    {"Button109", "Panel2", 336, 352, 65, 25, "リセット5", ""},
    {"Button1", "Panel2", 24, 392, 65, 25, "リセット", ""},
    {"Button73", "Panel2", 96, 392, 81, 25, "計算", ""},
    {"Edit6", "Panel2", 184, 392, 121, 20, "", ""},
    {"Label31", "Panel2", 208, 416, 84, 12, "保険外料金入力", ""},
    {"Button74", "Panel2", 320, 392, 75, 25, "保険外料金", ""},
    {"Button78", "Panel2", 416, 168, 113, 25, "捻挫挫傷打撲後1", ""},
    {"Button79", "Panel2", 528, 168, 105, 25, "捻挫挫傷打撲後2", ""},
    {"Button80", "Panel2", 632, 168, 105, 25, "捻挫挫傷打撲後3", ""},
    {"Shape26", "Panel2", 512, 192, 17, 9, "", ""},
    {"Shape27", "Panel2", 616, 192, 17, 9, "", ""},
    {"Shape28", "Panel2", 720, 192, 17, 9, "", ""},
    {"Button81", "Panel2", 416, 192, 75, 25, "骨折後療1", ""},
    {"Button82", "Panel2", 528, 192, 75, 25, "骨折後療2", ""},
    {"Button83", "Panel2", 632, 192, 75, 25, "骨折後療3", ""},
    {"Button84", "Panel2", 416, 216, 97, 25, "骨折拘縮後療1", ""},
    {"Button85", "Panel2", 528, 216, 89, 25, "骨折拘縮後療2", ""},
    {"Button86", "Panel2", 632, 216, 89, 25, "骨折拘縮後療3", ""},
    {"Button87", "Panel2", 416, 240, 97, 25, "不全骨折後療1", ""},
    {"Button88", "Panel2", 528, 240, 97, 25, "不全骨折後療2", ""},
    {"Button89", "Panel2", 632, 240, 89, 25, "不全骨折後療3", ""},
    {"Button90", "Panel2", 416, 264, 97, 25, "不全骨折拘縮1", ""},
    {"Button91", "Panel2", 528, 264, 97, 25, "不全骨折拘縮2", ""},
    {"Button92", "Panel2", 632, 264, 89, 25, "不全骨折拘縮3", ""},
    {"Button93", "Panel2", 416, 288, 97, 25, "脱臼後療1", ""},
    {"Button94", "Panel2", 528, 288, 97, 25, "脱臼後療2", ""},
    {"Button95", "Panel2", 632, 288, 89, 25, "脱臼後療3", ""},
    {"Button57", "Panel2", 416, 320, 75, 25, "冷罨法1", ""},
    {"Button58", "Panel2", 496, 320, 75, 25, "冷罨法2", ""},
    {"Button59", "Panel2", 576, 320, 75, 25, "冷罨法3", ""},
    {"Shape1", "Panel2", 416, 344, 73, 9, "", ""},
    {"Shape2", "Panel2", 496, 344, 73, 9, "", ""},
    {"Shape3", "Panel2", 576, 344, 73, 9, "", ""},
    {"Button96", "Panel2", 416, 360, 75, 25, "温罨1+電1", ""},
    {"Button97", "Panel2", 496, 360, 75, 25, "温罨2+電2", ""},
    {"Button98", "Panel2", 576, 360, 75, 25, "温罨3+電3", ""},
    {"Shape4", "Panel2", 416, 384, 73, 9, "", ""},
    {"Shape5", "Panel2", 496, 384, 73, 9, "", ""},
    {"Shape6", "Panel2", 576, 384, 73, 9, "", ""},
    {"Button99", "Panel2", 416, 400, 89, 25, "長期捻挫後療1", ""},
    {"Button100", "Panel2", 512, 400, 89, 25, "長期捻挫後療2", ""},
    {"Button101", "Panel2", 608, 400, 89, 25, "長期捻挫後療3", ""},
    {"Shape7", "Panel2", 416, 424, 89, 9, "", ""},
    {"Shape8", "Panel2", 512, 424, 89, 9, "", ""},
    {"Shape9", "Panel2", 608, 424, 89, 9, "", ""},
    {"Button60", "Panel2", 632, 88, 75, 25, "往料2ｋ迄", ""},
    {"Shape10", "Panel2", 632, 112, 73, 9, "", ""},
    {"Button61", "Panel2", 712, 88, 75, 25, "往療2-4ｋ", ""},
    {"Shape11", "Panel2", 712, 112, 73, 9, "", ""},
    {"Button62", "Panel2", 792, 88, 75, 25, "往療4-6ｋ", ""},
    {"Shape12", "Panel2", 792, 112, 73, 9, "", ""},
    {"Button63", "Panel2", 632, 128, 75, 25, "往療6-8ｋ", ""},
    {"Shape13", "Panel2", 632, 152, 73, 9, "", ""},
    {"Button64", "Panel2", 712, 128, 75, 25, "往療上限", ""},
    {"Shape14", "Panel2", 712, 152, 73, 9, "", ""},
    {"Button71", "Panel2", 792, 128, 113, 25, "往療夜間暴風難路", ""},
    {"Shape22", "Panel2", 792, 152, 113, 9, "", ""},
    {"Button68", "Panel2", 736, 168, 75, 25, "金属副子大", ""},
    {"Shape19", "Panel2", 736, 192, 73, 9, "", ""},
    {"Button69", "Panel2", 816, 168, 75, 25, "金属副子中", ""},
    {"Shape20", "Panel2", 816, 192, 73, 9, "", ""},
    {"Button70", "Panel2", 736, 208, 75, 25, "金属副子小", ""},
    {"Shape21", "Panel2", 736, 232, 73, 9, "", ""},
    {"Button65", "Panel2", 816, 208, 75, 25, "時間外加算", ""},
    {"Shape15", "Panel2", 816, 232, 73, 9, "", ""},
    {"Button67", "Panel2", 736, 248, 75, 25, "休日加算", ""},
    {"Shape17", "Panel2", 736, 272, 73, 9, "", ""},
    {"Button66", "Panel2", 816, 248, 75, 25, "深夜加算", ""},
    {"Shape16", "Panel2", 816, 272, 73, 9, "", ""},
    {"Button72", "Panel2", 728, 280, 105, 25, "施術情報提供料", ""},
    {"Shape18", "Panel2", 728, 304, 105, 9, "", ""},
    {"Button102", "Panel2", 704, 400, 57, 25, "初検料", ""},
    {"Shape23", "Panel2", 704, 424, 57, 9, "", ""},
    {"Button103", "Panel2", 768, 400, 75, 25, "初検料+相談", ""},
    {"Shape24", "Panel2", 768, 424, 73, 9, "", ""},
    {"Button104", "Panel2", 848, 400, 57, 25, "再検料", ""},
    {"Shape25", "Panel2", 848, 424, 57, 9, "", ""},
    {"Label25", "Panel2", 656, 320, 0, 12, "保険料金合計", ""},
    {"DBEdit26", "Panel2", 656, 336, 73, 20, "保険料金合計", "DataSource1"},
    {"Label23", "Panel2", 736, 320, 0, 12, "保険外料金", ""},
    {"DBEdit27", "Panel2", 736, 336, 73, 20, "保険外料金", "DataSource1"},
    {"Label24", "Panel2", 816, 320, 0, 12, "窓口料金", ""},
    {"DBEdit28", "Panel2", 816, 336, 73, 20, "窓口料金", "DataSource1"},
    {"Label20", "Panel2", 656, 360, 0, 12, "その他の保険加算料金", ""},
    {"DBEdit23", "Panel2", 656, 376, 73, 20, "その他の保険加算料金", "DataSource1"},
    {"Label43", "Panel2", 784, 360, 0, 12, "一部負担金", ""},
    {"DBEdit40", "Panel2", 776, 376, 81, 20, "一部負担金", "DataSource1"},
};

// Expected sequence of visible, Tab-focusable widgets, starting after the form in its focus chain.
// It does not follow the numbering: Button71 and DBEdit38 come late, and DBEdit40 comes last. A
// new focusable control must be inserted here at its place in the chain, or the Tab test fails.
const char* const keyboardOrder[] = {
    "Button75",  "Button76",  "Button77",  "Button110", "DBEdit1",  "DBEdit2",   "DBEdit3",   "DBEdit17",  "DBEdit22",
    "DBEdit4",   "DBEdit5",   "DBEdit6",   "Edit1",     "Edit2",    "Edit3",     "Edit4",     "Edit5",     "DBEdit10",
    "DBEdit11",  "DBEdit12",  "DBEdit13",  "DBEdit14",  "DBEdit15", "DBEdit16",  "DBEdit18",  "DBEdit23",  "DBEdit24",
    "DBEdit25",  "DBEdit26",  "DBEdit27",  "DBEdit28",  "Button1",  "Button2",   "Button3",   "Button4",   "Button5",
    "Button6",   "Button7",   "Button8",   "Button9",   "Button10", "Button11",  "Button12",  "Button13",  "Button14",
    "Button15",  "Button16",  "Button17",  "Button18",  "Button19", "Button20",  "Button21",  "Button22",  "Button23",
    "Button24",  "Button25",  "Button26",  "Button27",  "Button28", "Button29",  "Button30",  "Button31",  "Button32",
    "Button33",  "Button34",  "Button35",  "Button36",  "Button37", "Button38",  "Button39",  "Button40",  "Button41",
    "Button42",  "Button43",  "Button44",  "Button45",  "Button46", "Button47",  "Button48",  "Button49",  "Button50",
    "Button51",  "Button52",  "Button53",  "Button54",  "Button55", "Button56",  "Button57",  "Button58",  "Button59",
    "Button60",  "Button61",  "Button62",  "Button63",  "Button64", "Button65",  "Button66",  "Button67",  "Button68",
    "Button69",  "Button70",  "Button72",  "Button73",  "Edit6",    "Button74",  "DBEdit29",  "DBEdit30",  "DBEdit31",
    "DBEdit32",  "DBEdit33",  "DBEdit34",  "DBEdit35",  "DBEdit36", "DBEdit37",  "Button78",  "Button79",  "Button80",
    "Button81",  "Button82",  "Button83",  "Button84",  "Button85", "Button86",  "Button87",  "Button88",  "Button89",
    "Button90",  "Button91",  "Button92",  "Button93",  "Button94", "Button95",  "Button96",  "Button97",  "Button98",
    "Button99",  "Button100", "Button101", "Button71",  "DBEdit38", "Button102", "Button103", "Button104", "Button105",
    "Button106", "Button107", "Button108", "Button109", "DBEdit40",
};

// Opens the form directly in this process, with no real program. Each test gets its own temporary
// database.
class MultisiteLayoutTest : public testing::Test {
protected:
    // The Qt application must exist before any widget is built. The fonts are installed here so
    // the font family check and the caption width measurements use the designed font.
    MultisiteLayoutTest()
    {
        qtApp();
        platform::installFonts();
    }

    // The mode goes to the TForm1 constructor, and nullopt gives the default layout. show() is
    // needed because isVisible() is true only for widgets whose window has been shown. Returning a
    // unique_ptr destroys the form at the end of each test or loop pass.
    std::unique_ptr<TForm1> open(std::optional<char> mode = std::nullopt)
    {
        auto form = std::make_unique<TForm1>(db.folder(), mode);
        form->show();
        return form;
    }

    // Supplies the folder the form opens. Because it is a fixture member, each test starts from a
    // fresh database.
    TempDatabase db;
    // Collects the errors reported while a test runs. Only the display mode test asserts that none
    // were reported.
    RecordedErrors errors;
};

// Walks every row of the designed table. A missing widget stops the whole test at the ASSERT, so
// the remaining rows go unchecked.
TEST_F(MultisiteLayoutTest, EveryControlSitsWhereItWasDesignedWithItsCaptionOrField)
{
    auto form = open();
    for (const Designed& d : designed) {
        SCOPED_TRACE(d.name);
        // findChild searches the form recursively, so the panel check below is what pins each
        // widget to its panel.
        QWidget* w = form->findChild<QWidget*>(QString::fromLatin1(d.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget()->objectName(), QLatin1String(d.panel));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->x(), d.left);
        EXPECT_EQ(w->y(), d.top);
        EXPECT_EQ(w->height(), d.height);
        // Controls that size themselves to their caption only need to show it unclipped. For
        // example, Label4 must be at least as wide as the pixel advance of "初検料" in its own font.
        if (d.width)
            EXPECT_EQ(w->width(), d.width);
        else
            EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(u8(d.text))) << "caption clipped";

        const QString name = QString::fromLatin1(d.name);
        // The casts try the label, button, DBEdit and plain line edit kinds in turn. Any widget
        // that matches none of them must be a Shape, otherwise the ASSERT ends the test.
        if (auto* label = qobject_cast<QLabel*>(w)) {
            EXPECT_TRUE(name.startsWith(QLatin1String("Label")));
            EXPECT_EQ(label->text(), u8(d.text));
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            EXPECT_TRUE(name.startsWith(QLatin1String("Button")));
            EXPECT_EQ(button->text(), u8(d.text));
        } else if (auto* box = qobject_cast<widgets::DBEdit*>(w)) {
            EXPECT_TRUE(name.startsWith(QLatin1String("DBEdit")));
            // For a data-aware box, the table's text column holds the bound field name rather than
            // a caption.
            EXPECT_EQ(box->dataField(), u8(d.text));
            EXPECT_EQ(box->dataSourceName(), QLatin1String(d.dataSource));
            // Every bound box must accept typing; none are designed read-only.
            EXPECT_FALSE(box->isReadOnly());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            EXPECT_TRUE(name.startsWith(QLatin1String("Edit")));
            // The plain Edit boxes, including the initial treatment boxes Edit1 to Edit5, start
            // empty on a freshly opened form.
            EXPECT_EQ(edit->text(), QString());
        } else {
            ASSERT_NE(qobject_cast<widgets::Shape*>(w), nullptr);
            EXPECT_TRUE(name.startsWith(QLatin1String("Shape")));
            // Every indicator starts unlit, which means a white brush.
            EXPECT_EQ(qobject_cast<widgets::Shape*>(w)->brushColor(), widgets::clWhite);
        }
    }
}

// Catches stray controls in two ways: unknown direct children of either panel, and wrong totals of
// buttons and shapes anywhere in the form.
TEST_F(MultisiteLayoutTest, TheWindowHoldsNoControlBeyondTheDesign)
{
    auto form = open();
    std::set<QString> names;
    for (const Designed& d : designed)
        names.insert(QString::fromLatin1(d.name));
    // Only direct children of the two panels are compared with the table. The panels themselves
    // are not in the table, so they are the roots of this search rather than members of it.
    for (QWidget* panel :
         {form->findChild<QWidget*>(QStringLiteral("Panel1")), form->findChild<QWidget*>(QStringLiteral("Panel2"))})
        for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(names.count(w->objectName())) << w->objectName().toStdString();
    // These counts search the whole form recursively, so an extra button or shape placed outside
    // the panels is still caught. The table itself lists Button1 to Button110 and Shape1 to
    // Shape28.
    EXPECT_EQ(form->findChildren<QPushButton*>().size(), 110);
    EXPECT_EQ(form->findChildren<widgets::Shape*>().size(), 28);
}

// Checks the properties of the window itself rather than of its controls.
TEST_F(MultisiteLayoutTest, WindowCaptionFontPanelsAndPlacement)
{
    auto form = open();
    EXPECT_EQ(form->objectName(), QLatin1String("TForm1"));
    EXPECT_EQ(form->windowTitle(), u8("多部位入力(体感サンプルソフト・負担率はランダムに強制設定)"));
    // The height 494 is the sum of Panel1's 41 and Panel2's 453, as the panel geometries below
    // confirm.
    EXPECT_EQ(form->size(), QSize(911, 494));
    EXPECT_EQ(form->font().family(), u8("ＭＳ Ｐゴシック"));
    EXPECT_EQ(form->font().pixelSize(), 12);
    // Label31 must inherit the form's font unchanged, with no size or style of its own.
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("Label31"))->font(), form->font());

    auto* panel1 = form->findChild<QFrame*>(QStringLiteral("Panel1"));
    auto* panel2 = form->findChild<QFrame*>(QStringLiteral("Panel2"));
    EXPECT_EQ(panel1->geometry(), QRect(0, 0, 911, 41));
    EXPECT_EQ(panel2->geometry(), QRect(0, 41, 911, 453));
    EXPECT_TRUE(panel2->autoFillBackground());
    EXPECT_EQ(panel2->palette().color(QPalette::Window), widgets::clSkyBlue);
    // Pins the colour constant itself. A change to clSkyBlue would otherwise pass the palette
    // check above unnoticed.
    EXPECT_EQ(widgets::clSkyBlue, QColor(0xA6, 0xCA, 0xF0));
    EXPECT_FALSE(panel1->autoFillBackground());

    // The window counts as centred when its centre lies within 2 pixels, by Manhattan distance, of
    // the centre of the available screen area.
    const QRect screen = form->screen()->availableGeometry();
    EXPECT_LE((form->geometry().center() - screen.center()).manhattanLength(), 2);
}

// Tries one size larger and one smaller than the designed 911 by 494.
TEST_F(MultisiteLayoutTest, ResizingStretchesThePanelsAndMovesNothingElse)
{
    auto form = open();
    for (QSize size : {QSize(1200, 700), QSize(600, 300)}) {
        SCOPED_TRACE(size.width());
        form->resize(size);
        // Lets the pending resize and layout events run before any geometry is read.
        QCoreApplication::processEvents();
        // Panel1 keeps its 41-pixel height and takes the full width, and Panel2 fills the rest. At
        // 600 by 300, Panel2 becomes QRect(0, 41, 600, 259).
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("Panel1"))->geometry(), QRect(0, 0, size.width(), 41));
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("Panel2"))->geometry(),
                  QRect(0, 41, size.width(), size.height() - 41));
        for (const Designed& d : designed) {
            const QWidget* w = form->findChild<QWidget*>(QString::fromLatin1(d.name));
            // Positions are relative to the panel and must stay at their designed values. At 600
            // by 300, right-hand controls such as Button75 at x 832 are cut off rather than moved.
            EXPECT_EQ(w->pos(), QPoint(d.left, d.top)) << d.name;
        }
    }
}

// Follows the same focus chain that Tab walks, without sending any key presses.
TEST_F(MultisiteLayoutTest, TabWalksTheControlsInTheDesignedOrder)
{
    auto form = open();
    QStringList walked;
    QWidget* w = form.get();
    // Starts at the form and follows nextInFocusChain until it arrives back at the form. It keeps
    // only visible widgets whose focus policy includes Tab focus, so labels are skipped.
    do {
        w = w->nextInFocusChain();
        if (w != form.get() && (w->focusPolicy() & Qt::TabFocus) && w->isVisible())
            walked << w->objectName();
    } while (w != form.get());
    QStringList expected;
    for (const char* name : keyboardOrder)
        expected << QString::fromLatin1(name);
    // Comparing whole lists checks both the order and that nothing is extra or missing.
    EXPECT_EQ(walked, expected);
}

// The reduced layouts hide whole site columns (or the calculation) and nothing
// else; labels, indicators and the site resets always stay.
struct ModeCase {
    // Mode character passed to the form's constructor, as in open().
    char mode;
    // Names expected hidden in this mode. Every other designed control must stay visible.
    std::vector<const char*> hidden;
};

// Opens one form per mode and compares the visibility of every designed control with its mode's
// hidden list.
TEST_F(MultisiteLayoutTest, DisplayModesHideTheirControlsOnly)
{
    // Mode 'a' hides nothing. Mode 'b' hides sites 3 to 5 and fee column 3, including that
    // column's aftercare, cold compress, warm compress and long-term sprain buttons. Mode 'c'
    // hides the calculate button, Edit3 to Edit5, DBEdit31, the sprain buttons of sites 3 to 5,
    // and two aftercare buttons of column 3.
    const ModeCase cases[] = {
        {'a', {}},
        {'b',
         {"Edit3",    "Edit4",    "Edit5",    "DBEdit12", "DBEdit31", "DBEdit34", "DBEdit37", "Button4",  "Button5",
          "Button6",  "Button9",  "Button10", "Button11", "Button14", "Button15", "Button16", "Button19", "Button20",
          "Button21", "Button24", "Button25", "Button26", "Button29", "Button30", "Button31", "Button34", "Button35",
          "Button36", "Button39", "Button40", "Button41", "Button44", "Button45", "Button46", "Button49", "Button50",
          "Button51", "Button54", "Button55", "Button56", "Button80", "Button83", "Button86", "Button89", "Button92",
          "Button95", "Button59", "Button98", "Button101"}},
        {'c',
         {"Button73", "Edit3", "Edit4", "Edit5", "DBEdit31", "Button4", "Button5", "Button6", "Button80", "Button83"}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        auto form = open(c.mode);
        std::set<std::string> hidden(c.hidden.begin(), c.hidden.end());
        for (const Designed& d : designed)
            EXPECT_EQ(form->findChild<QWidget*>(QString::fromLatin1(d.name))->isVisible(), !hidden.count(d.name))
                << d.name;
    }
    // Checked once at the end, so an error reported while building any of the three modes fails
    // the test.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

} // namespace
