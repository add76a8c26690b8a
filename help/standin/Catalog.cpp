// Stands in for the engine's catalog until it is merged: the same declarations,
// a few rows per family, so the help's build and tests run end to end.
#include "fees/Catalog.h"

namespace fees {

// A single fee row, kept in a static array so the returned span stays valid after the call.
std::span<const InsuredFee> insuredFees()
{
    static const InsuredFee fees[] = {{"料金", "初検料", "初検料"}};
    return fees;
}

// Builds a new vector on each call; help::groups keeps one copy per window.
std::vector<ButtonGroup> buttonGroups(Window window)
{
    // Multisite gets nine groups, and every other window the seven below. Each rule gives a
    // button's object name and caption, then three string lists that may be empty. Every group has
    // at least one rule, which renderWindow requires.
    if (window == Window::Multisite)
        return {
            {"visit", "初検・再検", {{"Button102", "初検料", {"初検料 ← 初検料"}, {"再検料"}, {}}, {"Button103", "初検料+相談", {"初検時相談支援料 ← 初検時相談支援料"}, {}, {}}, {"Button104", "再検料", {"再検料 ← 再検料"}, {"初検料"}, {}}}},
            {"injury", "負傷の種類", {{"Button2", "捻挫打撲1", {"初回処置１ ← 施療料1"}, {}, {}}, {"Button56", "脱臼K5", {"初回処置５ ← 顎関節脱臼整復料"}, {}, {}}}},
            {"aftercare", "後療", {{"Button78", "捻挫挫傷打撲後1", {"後療料1 ← 後療料1"}, {}, {}}, {"Button95", "脱臼後療3", {"後療料3 ← 脱臼後療料"}, {}, {}}}},
            {"compress", "冷罨法・温罨法・電療", {{"Button57", "冷罨法1", {"冷罨法料1 ← 冷罨法料1"}, {}, {"初検のときだけ"}}, {"Button96", "温罨1+電1", {"温罨法料1", "電療料1"}, {}, {}}}},
            {"longterm", "長期の後療", {{"Button99", "長期捻挫後療1", {"後療料1"}, {}, {"長期逓減率をかけて1円未満を切り捨て"}}}},
            {"travel", "往療", {{"Button60", "往料2ｋ迄", {"往療料 ← 往療料2ｋｍ以内"}, {}, {}}, {"Button71", "往療夜間暴風難路", {"夜間暴風難路"}, {}, {"往療料があるときだけ"}}}},
            {"surcharge", "時間外・深夜・休日加算", {{"Button65", "時間外加算", {"時間外加算 ← 時間外加算"}, {}, {"初検のときだけ"}}, {"Button66", "深夜加算", {"深夜加算"}, {}, {}}, {"Button67", "休日加算", {"休日加算"}, {}, {}}}},
            {"splint", "金属副子", {{"Button68", "金属副子大", {"金属副子 ← 金属副子加算大型"}, {}, {}}, {"Button69", "金属副子中", {}, {}, {}}, {"Button70", "金属副子小", {}, {}, {}}}},
            {"information", "施術情報提供料", {{"Button72", "施術情報提供料", {"施術情報提供料"}, {}, {}}}},
        };
    // These button names must be object names in the other window's form, or renderWindow throws
    // while drawing its picture.
    return {
        {"visit", "初検・再検", {{"Button1", "初検料", {"初検料"}, {}, {}}, {"Button2", "初検+相談料", {}, {}, {}}, {"Button3", "再検料", {}, {}, {}}}},
        {"treatment", "施療料と冷罨法", {{"Button4", "施療料1", {"施療料1"}, {}, {}}, {"Button9", "施療料3＋冷3", {}, {}, {}}}},
        {"aftercare", "後療", {{"Button10", "後療料1", {"後療料1"}, {}, {}}, {"Button15", "後3+温3+電3", {}, {}, {}}}},
        {"longterm", "長期の後療", {{"Button25", "長期後1・温1・電1", {"後療料1"}, {}, {"長期逓減率をかけて1円未満を切り捨て"}}, {"Button27", "長期後3・温3・電3", {}, {}, {}}}},
        {"travel", "往療", {{"Button16", "往療2ｋ迄", {"往療料"}, {}, {}}, {"Button28", "往療夜間・暴風・難路加算", {}, {}, {}}}},
        {"surcharge", "加算と施術情報提供料", {{"Button21", "時間外加算", {}, {}, {}}, {"Button24", "施術情報提供", {}, {}, {}}}},
        {"splint", "金属副子", {{"Button29", "金属副子大", {}, {}, {}}, {"Button34", "金属副子小", {}, {}, {}}}},
    };
}

std::span<const OnsetCheck> onsetChecks()
{
    // Static, like the fee rows, so the span outlives the call.
    static const OnsetCheck checks[] = {
        {"Button3", "施療料1があるときの再検料", "参考　再検料で施療料1はありえない。"},
    };
    return checks;
}

} // namespace fees
