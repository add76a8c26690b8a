/*
 * Checks that a DataSource hands the text typed into its DBEdit boxes to its table's post, and
 * that a box, a source or a table can be destroyed first without breaking the post or teardown.
 * The fixture builds two tables on a temporary database, each with its own source. The fee table
 * and its source are held by unique_ptr so that tests can destroy them partway through. Boxes are
 * children of `window`, so the window deletes any box a test leaves behind.
 */
#include "QtApp.h"
#include "TempDatabase.h"
#include "TestHelpers.h"

#include "tables/Table.h"
#include "widgets/DBEdit.h"
#include "widgets/DataSource.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using tables::Table;
using widgets::DataSource;
using widgets::DBEdit;

namespace {

// The fee and extra-fee tables of a fresh database, both open.
class DataSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fee->open();
        extra.open();
    }
    // Binds the box to the field and then to the source. It then types into it, leaving the text
    // pending until a post takes it.
    DBEdit* typedInto(DataSource* source, const char* field, const char* text)
    {
        auto* box = new DBEdit(&window);
        box->setDataField(u8(field));
        box->setDataSource(source);
        QTest::keyClicks(box, QString::fromLatin1(text));
        return box;
    }

    // Declared first so that the QApplication exists before `window` is built; members are built
    // in declaration order.
    QApplication& app = qtApp();
    TempDatabase db;
    std::unique_ptr<Table> fee = std::make_unique<Table>(db.folder(), u8(tables::schema::feeTableName));
    Table extra{db.folder(), u8(tables::schema::extraFeeTableName)};
    std::unique_ptr<DataSource> feeSource = std::make_unique<DataSource>(fee.get());
    DataSource extraSource{&extra};
    // Declared last, so it is destroyed first and deletes its boxes before their sources and
    // tables go.
    QWidget window;
};

TEST_F(DataSourceTest, APostHandsOverOnlyTheBoxesOfItsOwnTable)
{
    DBEdit* feeBox = typedInto(feeSource.get(), "保険外料金", "500");
    DBEdit* extraBox = typedInto(&extraSource, "金属副子", "300");
    // Only the fee table is posted, so the extra box must keep its pending text.
    fee->post();
    EXPECT_FALSE(feeBox->hasPendingText());
    EXPECT_TRUE(extraBox->hasPendingText());
    // The typed 500 is stored as 5000000.
    EXPECT_EQ(db.stored("保険外料金"), "integer:5000000");
    EXPECT_EQ(extra.fieldByName(u8("金属副子")).asString(), QString());
}

TEST_F(DataSourceTest, ABoxDestroyedWhileTypingTakesItsTextWithIt)
{
    delete typedInto(feeSource.get(), "保険外料金", "500");
    EXPECT_NO_THROW(fee->post());
    EXPECT_EQ(db.stored("保険外料金"), "null:");
}

TEST_F(DataSourceTest, ADestroyedSourceNoLongerTakesPartInThePost)
{
    DBEdit* box = typedInto(feeSource.get(), "保険外料金", "500");
    // Destroying the source clears the box's link to it, so the later post finds no box of this
    // source.
    feeSource.reset();
    EXPECT_EQ(box->dataSource(), nullptr);
    EXPECT_NO_THROW(fee->post());
    EXPECT_EQ(db.stored("保険外料金"), "null:");
}

TEST_F(DataSourceTest, ASourceMayOutliveItsTable)
{
    typedInto(feeSource.get(), "保険外料金", "500");
    fee.reset();
    EXPECT_EQ(feeSource->table(), nullptr);
    feeSource.reset();
}

} // namespace
