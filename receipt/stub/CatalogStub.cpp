// Provisional list until the engine's catalog is merged; removed then.
#include "fees/Catalog.h"

namespace fees {

namespace {
// Both names must be the record tables' names, because recordTables throws for any other table.
constexpr const char* fee = "料金";
constexpr const char* extra = "料金2";
// readFigures walks these rows in turn, so their order is the order of lines on the statement.
constexpr InsuredFee rows[] = {
    {fee, "初検料", "初検料"},
    {fee, "初検時相談支援料", "初検時相談支援料"},
    {fee, "再検料", "再検料"},
    {fee, "施療料1", "施療料（1部位目）"},
    {fee, "施療料2", "施療料（2部位目）"},
    {fee, "施療料3", "施療料（3部位目）"},
    {fee, "冷罨法料1", "冷罨法料（1部位目）"},
    {fee, "冷罨法料2", "冷罨法料（2部位目）"},
    {fee, "冷罨法料3", "冷罨法料（3部位目）"},
    {fee, "後療料1", "後療料（1部位目）"},
    {fee, "後療料2", "後療料（2部位目）"},
    {fee, "後療料3", "後療料（3部位目）"},
    {fee, "温罨法料1", "温罨法料（1部位目）"},
    {fee, "温罨法料2", "温罨法料（2部位目）"},
    {fee, "温罨法料3", "温罨法料（3部位目）"},
    {fee, "電療料1", "電療料（1部位目）"},
    {fee, "電療料2", "電療料（2部位目）"},
    {fee, "電療料3", "電療料（3部位目）"},
    {fee, "往療料", "往療料"},
    {extra, "夜間暴風難路", "往療料加算（夜間・暴風雨・難路）"},
    {fee, "時間外加算", "時間外加算"},
    {fee, "深夜加算", "深夜加算"},
    {fee, "休日加算", "休日加算"},
    {fee, "施術情報提供料", "施術情報提供料"},
    {extra, "金属副子", "金属副子加算"},
};
} // namespace

// The span views a static array, so it stays valid for the whole program.
std::span<const InsuredFee> insuredFees()
{
    return rows;
}

} // namespace fees
