// The catalog that the help and the receipts read: checked against the forms
// the windows are built from and against what the windows do when pressed.
#include "BothWindows.h"
#include "TempDatabase.h"
#include "fees/Catalog.h"
#include "fees/Rules.h"
#include "fees/Visit.h"

#include "tables/Schema.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cstring>
#include <map>
#include <set>
#include <span>
#include <string>

namespace {

struct Form {
    fees::Window window;
    const char* ui;
};
const Form forms[] = {
    {fees::Window::Multisite, "multisite/Unit1.ui"},
    {fees::Window::Sprainentry, "sprainentry/sakusei.ui"},
};

// Every push button of a Designer form with its caption, read from the XML.
std::map<std::string, std::string> formButtons(const char* relativePath)
{
    QFile file(QStringLiteral(HARUNIRE_SOURCE_DIR "/") + QString::fromUtf8(relativePath));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relativePath;
    QXmlStreamReader xml(&file);
    std::map<std::string, std::string> buttons;
    std::string current;
    int depth = 0, buttonDepth = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == u"widget" && xml.attributes().value(QLatin1StringView("class")) == u"QPushButton") {
                current = xml.attributes().value(QLatin1StringView("name")).toString().toStdString();
                buttonDepth = depth;
                buttons[current];
            } else if (buttonDepth == depth - 1 && xml.name() == u"property"
                       && xml.attributes().value(QLatin1StringView("name")) == u"text") {
                xml.readNextStartElement();
                ++depth;
                buttons[current] = xml.readElementText().toStdString();
                --depth;
            }
        } else if (xml.isEndElement()) {
            if (depth == buttonDepth)
                buttonDepth = -1;
            --depth;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return buttons;
}

class CatalogFormTest : public testing::TestWithParam<Form> {};

TEST_P(CatalogFormTest, EveryButtonOfTheFormIsInExactlyOneGroupWithItsCaption)
{
    const std::map<std::string, std::string> buttons = formButtons(GetParam().ui);
    ASSERT_FALSE(buttons.empty());
    std::map<std::string, int> seen;
    for (const fees::ButtonGroup& group : fees::buttonGroups(GetParam().window)) {
        EXPECT_FALSE(group.rules.empty()) << group.id;
        for (const fees::ButtonRule& rule : group.rules) {
            ++seen[rule.button];
            ASSERT_TRUE(buttons.contains(rule.button)) << rule.button << " is not on the form";
            EXPECT_EQ(buttons.at(rule.button), rule.caption) << rule.button;
            EXPECT_FALSE(rule.conditions.empty()) << rule.button;
        }
    }
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(seen[name], 1) << name << " " << caption;
}

TEST_P(CatalogFormTest, GroupsHaveDistinctAsciiIdsAndATitle)
{
    std::set<std::string> ids;
    for (const fees::ButtonGroup& group : fees::buttonGroups(GetParam().window)) {
        const std::string id = group.id;
        EXPECT_TRUE(ids.insert(id).second) << id;
        EXPECT_FALSE(id.empty());
        for (char c : id)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '-') << id;
        EXPECT_GT(std::strlen(group.title), 0u) << id;
    }
}

// A sentence names a fee by the caption of the button whose own indicator it
// is: every indicator is one button's own, and one that no button applies
// stops the catalog instead of leaving an empty caption in the help.
TEST_P(CatalogFormTest, EachIndicatorIsOneButtonsOwnAndEveryCaptionNamedIsFound)
{
    const fees::Window window = GetParam().window;
    std::map<int, std::string> owner;
    for (const fees::ButtonRow& row : fees::buttonRows(window)) {
        const int n = fees::indicatorOf(window, row);
        if (n == 0)
            continue;
        EXPECT_LT(n, fees::Visit::indicatorCount) << row.name;
        EXPECT_TRUE(owner.emplace(n, row.name).second) << "Shape" << n << ": " << owner[n] << ", " << row.name;
    }
    std::vector<fees::ButtonGroup> groups;
    ASSERT_NO_THROW(groups = fees::buttonGroups(window));
    ASSERT_NO_THROW(fees::onsetChecks());
    for (const fees::ButtonGroup& group : groups)
        for (const fees::ButtonRule& rule : group.rules)
            for (const auto* texts : {&rule.charges, &rule.withdraws, &rule.conditions})
                for (const char* text : *texts)
                    EXPECT_EQ(std::strstr(text, "「」"), nullptr) << rule.button << ": " << text;
}

// A charge names a field of the record it writes, and the price-list field
// after the arrow (if any) exists in the price list: a misspelt name would
// send the help and the receipts to a column that does not exist.
TEST_P(CatalogFormTest, ChargedAndWithdrawnFieldsExist)
{
    std::set<std::string> recordFields, priceFields;
    for (const auto& def : tables::schema::feeFields())
        recordFields.insert(def.name);
    for (const auto& def : tables::schema::extraFeeFields())
        recordFields.insert(def.name);
    for (const auto& def : tables::schema::priceListFields())
        priceFields.insert(def.name);
    const std::string arrow = " ← ";
    for (const fees::ButtonGroup& group : fees::buttonGroups(GetParam().window)) {
        for (const fees::ButtonRule& rule : group.rules) {
            for (const char* charge : rule.charges) {
                const std::string text = charge;
                const std::size_t at = text.find(arrow);
                EXPECT_TRUE(recordFields.contains(text.substr(0, at))) << rule.button << ": " << text;
                if (at == std::string::npos)
                    continue;
                std::string price = text.substr(at + arrow.size());
                price = price.substr(0, price.find(' '));
                if (price == "1" || price.starts_with("往療料（"))
                    continue; // a mark, or the travel fee as the record holds it
                EXPECT_TRUE(priceFields.contains(price)) << rule.button << ": " << text;
            }
            for (const char* withdrawn : rule.withdraws) {
                const std::string field = withdrawn;
                EXPECT_TRUE(recordFields.contains(field) || field.ends_with("の欄")) << rule.button << ": " << field;
            }
        }
    }
}

// The operator knows a box by its label; a designed control name such as
// "Edit6" means nothing on screen, so no text the help shows carries one.
TEST_P(CatalogFormTest, NamesBoxesByTheirLabelsNeverByControlNames)
{
    const QRegularExpression controlName(u8("(DB)?Edit[0-9]|Button[0-9]|Shape[0-9]|Memo[0-9]|Label[0-9]"));
    for (const fees::ButtonGroup& group : fees::buttonGroups(GetParam().window))
        for (const fees::ButtonRule& rule : group.rules)
            for (const auto* texts : {&rule.charges, &rule.withdraws, &rule.conditions})
                for (const char* text : *texts)
                    EXPECT_FALSE(u8(text).contains(controlName)) << rule.button << ": " << text;
}

INSTANTIATE_TEST_SUITE_P(BothForms, CatalogFormTest, testing::ValuesIn(forms),
                         [](const testing::TestParamInfo<Form>& info) {
                             return info.param.window == fees::Window::Multisite ? "multisite" : "sprainentry";
                         });

TEST(Catalog, OnsetChecksBelongToSprainentryButtonsThatCharge)
{
    ASSERT_FALSE(fees::onsetChecks().empty());
    for (const fees::OnsetCheck& check : fees::onsetChecks()) {
        const fees::ButtonRow* row = fees::findButton(fees::Window::Sprainentry, check.button);
        ASSERT_NE(row, nullptr) << check.button;
        EXPECT_TRUE(row->family == fees::Family::VisitFee || row->family == fees::Family::Treatment
                    || row->family == fees::Family::LongTermAftercare)
            << check.button;
        EXPECT_GT(std::strlen(check.condition), 0u);
    }
}

// The two calculations add the same fees; each named fee alone makes the
// insured total, and any other amount of the two records makes none of it.
class InsuredFeeTest : public WindowTest, public testing::WithParamInterface<const Program*> {};

TEST_P(InsuredFeeTest, TheCalculationAddsExactlyTheListedFees)
{
    std::set<std::string> insured;
    for (const fees::InsuredFee& fee : fees::insuredFees()) {
        EXPECT_TRUE(insured.insert(fee.field).second) << fee.field;
        EXPECT_TRUE(std::strcmp(fee.table, tables::schema::feeTableName) == 0
                    || std::strcmp(fee.table, tables::schema::extraFeeTableName) == 0)
            << fee.table;
        EXPECT_GT(std::strlen(fee.name), 0u);
    }
    const Program& p = *GetParam();
    for (const char* tableName : {tables::schema::feeTableName, tables::schema::extraFeeTableName}) {
        const auto defs = std::strcmp(tableName, tables::schema::feeTableName) == 0 ? tables::schema::feeFields()
                                                                                    : tables::schema::extraFeeFields();
        for (const tables::FieldDef& def : defs) {
            if (def.type != tables::FieldType::Currency)
                continue;
            SCOPED_TRACE(def.name);
            const std::string field = def.name;
            TempDatabase db;
            start(p, db.folder());
            // multisite takes its initial treatments from the site boxes,
            // folding sites 4 and 5 into the first two fields.
            if (&p == &multisite && field.starts_with("施療料")) {
                type(QStringLiteral("Edit%1").arg(field.back() - '0').toLatin1().constData(), QStringLiteral("1000"));
            } else {
                tables::Table* record = records()[std::strcmp(tableName, tables::schema::feeTableName) == 0 ? 0 : 1];
                record->edit();
                record->fieldByName(def.qname()).setAsString(QStringLiteral("1000"));
                record->post();
            }
            press(p.calculate);
            ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
            EXPECT_EQ(db.stored("保険料金合計"), insured.contains(field) ? "integer:10000000" : "integer:0");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothWindows, InsuredFeeTest, testing::ValuesIn(bothPrograms),
                         [](const testing::TestParamInfo<const Program*>& info) { return info.param->name; });

// The help's list of what "リセット" empties is what the press empties: with
// every field of both records filled, the press empties exactly the listed
// fields and keeps every other one.
class FullResetTest : public WindowTest, public testing::WithParamInterface<const Program*> {};

TEST_P(FullResetTest, TheRuleListsExactlyWhatThePressEmpties)
{
    const Program& p = *GetParam();
    const fees::Window window = &p == &multisite ? fees::Window::Multisite : fees::Window::Sprainentry;
    std::set<std::string> listed;
    for (const fees::ButtonGroup& group : fees::buttonGroups(window))
        for (const fees::ButtonRule& rule : group.rules)
            if (std::strcmp(rule.button, p.reset) == 0)
                listed.insert(rule.withdraws.begin(), rule.withdraws.end());
    ASSERT_FALSE(listed.empty());

    TempDatabase db;
    start(p, db.folder());
    const struct {
        tables::Table* table;
        const char* name;
        std::span<const tables::FieldDef> defs;
    } both[] = {{records()[0], tables::schema::feeTableName, tables::schema::feeFields()},
                {records()[1], tables::schema::extraFeeTableName, tables::schema::extraFeeFields()}};
    for (const auto& record : both) {
        record.table->edit();
        for (const tables::FieldDef& def : record.defs) {
            tables::Field& field = record.table->fieldByName(def.qname());
            if (def.type == tables::FieldType::Date)
                field.setAsDate(QDate(2024, 6, 1));
            else
                field.setAsString(def.type == tables::FieldType::Text ? u8("２割") : QStringLiteral("1"));
        }
        record.table->post();
    }
    std::map<std::string, QString> before;
    for (const auto& record : both)
        for (const tables::FieldDef& def : record.defs)
            before[std::string(record.name) + '.' + def.name] = db.stored(def.name, record.name);
    press(p.reset);
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    for (const auto& record : both)
        for (const tables::FieldDef& def : record.defs)
            EXPECT_EQ(db.stored(def.name, record.name),
                      listed.contains(def.name) ? u8("null:") : before[std::string(record.name) + '.' + def.name])
                << def.name;
}

INSTANTIATE_TEST_SUITE_P(BothWindows, FullResetTest, testing::ValuesIn(bothPrograms),
                         [](const testing::TestParamInfo<const Program*>& info) { return info.param->name; });

// Each check's note is the text the window writes: its button pressed after
// one of the fees it detects.
class OnsetNoteTest : public WindowTest {};

TEST_F(OnsetNoteTest, TheWindowWritesEachNoteAsListed)
{
    const auto rules = fees::sprainentry::onsetRules();
    const auto checks = fees::onsetChecks();
    ASSERT_EQ(rules.size(), checks.size());
    for (std::size_t i = 0; i < checks.size(); ++i) {
        if (!*checks[i].note)
            continue;
        SCOPED_TRACE(checks[i].condition);
        TempDatabase db;
        start(sprainentry, db.folder());
        const std::string before = "Button" + std::to_string(rules[i].ifAnyLime[0]);
        press(before.c_str());
        press(checks[i].button);
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_EQ(control<QPlainTextEdit>("Memo1")->toPlainText().toStdString(), checks[i].note);
    }
}

} // namespace
