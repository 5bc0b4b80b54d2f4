// Adopting weights from a search list: the scoring list, the settings, the rescoring and
// the saved file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/progress_sink.h"
#include "core/ref_ptr.h"
#include "database/stock_database.h"
#include "database/stock_entry.h"
#include "io/app_settings.h"
#include "io/settings_store.h"
#include "platform/registry.h"
#include "scoring/indicator_list.h"
#include "scoring/scoring_model.h"
#include "scoring/scoring_pass.h"
#include "tests/core/recording_sink.h"
#include "tests/scoring/test_image.h"

namespace vt {
namespace {

// Checks what acceptWeights does with the weights a search has found, and what it leaves alone
// when the caller stops it. The fixture points the settings at a scratch folder, stores the
// defaults there, and only then builds a database of two stocks and one index and a scoring model
// on the same store. A test fills a search list, calls acceptWeights and reads the outcome
// wherever it can land: the model, the listed entries, a second store opened on the same settings,
// and History.bin.
class AcceptWeightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs in parallel processes out of each other's folder; what an
        // earlier process with the same id left behind is removed first.
        folder_ = std::filesystem::temp_directory_path() / ("accept_weights_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // Must come before the store is made, so that the store works on the scratch file.
        platform::setRegistryFilePath((folder_ / "registry").string());
        store_ = MakeRef<SettingsStore>(kSettingsKeyPath, kSettingsVersion);
        storeDefaults(*store_);
        store_->setText(kDatabaseFolderSetting, folder_.string().c_str());
        // Written out here so that a second store made on the same key, as the tests do, finds the
        // defaults.
        store_->flush();
        db_ = MakeRef<StockDatabase>();
        db_->setSettingsStore(store_.get());
        ASSERT_TRUE(db_->adoptImage(testing::imageBlock({
            {"AAA", testing::randomWalk(1, 80)},
            {"BBB", testing::randomWalk(2, 20)},
            {"_SPX", testing::randomWalk(3, 90, 9000)},
        })));
        model_ = MakeRef<ScoringModel>(store_.get());
        model_->rebuildReferenceSeries(*db_);
    }
    void TearDown() override {
        // Dropped before the settings file goes.
        model_ = nullptr;
        // The model and the database were both handed the raw store pointer, so they are released
        // before the store.
        db_ = nullptr;
        store_ = nullptr;
        platform::setRegistryFilePath("");
        std::filesystem::remove_all(folder_);
    }

    std::filesystem::path folder_;
    RefPtr<SettingsStore> store_;
    RefPtr<StockDatabase> db_;
    RefPtr<ScoringModel> model_;
};

TEST_F(AcceptWeightsTest, ScoringListStartsWithTheStoredWeights) {
    for (const FirstRunWeight& w : kFirstRunWeights) {
        for (int32_t i = 0; i < kIndicatorCount; ++i) {
            const Indicator* indicator = model_->indicatorAt(i);
            if (std::string(indicator->settingsKey()) != w.name) continue;
            // Settings hold weights as integers in ten-thousandths: a stored 2215 reads back as
            // 2215 * 0.0001. The product is formed the same way here because the comparison is
            // exact.
            EXPECT_EQ(indicator->weight(ShortTerm), w.shortTerm * 0.0001) << w.name;
            EXPECT_EQ(indicator->weight(LongTerm), w.longTerm * 0.0001) << w.name;
        }
    }
}

TEST_F(AcceptWeightsTest, LongTermWeightsAreStoredTruncatedAndTheStocksRescored) {
    const RefPtr<ObjectList> search = AdoptRef(buildIndicatorList(nullptr));
    for (int32_t i = 0; i < kIndicatorCount; ++i) {
        indicatorAt(*search, i)->setWeight(LongTerm, 0.1 * (i + 1));
        indicatorAt(*search, i)->setWeight(ShortTerm, 7.0); // never copied
    }
    // 0.12345 * 10000 is 1234.5, so the stored form has to drop a fraction: 1234 in the settings,
    // while the model in memory keeps 0.12345.
    indicatorAt(*search, static_cast<int32_t>(IndicatorId::Matrix))->setWeight(LongTerm, 0.12345);
    indicatorAt(*search, static_cast<int32_t>(IndicatorId::MacdX))->setWeight(LongTerm, -0.5);
    const double shortBefore = model_->indicatorAt(0)->weight(ShortTerm);

    testing::RecordingSink sink;
    EXPECT_TRUE(acceptWeights(*db_, *model_, store_.get(), &sink, LongTerm, *search));
    EXPECT_EQ(sink.lastMessage(), "Scoring complete.");
    EXPECT_EQ(model_->indicatorAt(0)->weight(LongTerm), 0.12345);
    EXPECT_EQ(model_->indicatorAt(0)->weight(ShortTerm), shortBefore);

    // What a later run reads.
    const NonnullRefPtr<SettingsStore> reread = MakeRef<SettingsStore>(kSettingsKeyPath, kSettingsVersion);
    EXPECT_EQ(reread->getNumber("wMATL", 0), 1234);
    EXPECT_EQ(reread->getNumber("wMACDXL", 0), -5000);
    // The short-term settings still hold their defaults: the 7.0 put into the search list reached
    // neither the model nor the store.
    EXPECT_EQ(reread->getNumber("wMAT", 0), 2215);
    EXPECT_EQ(reread->getNumber("wRSI", 0), -5930);
    EXPECT_EQ(MakeRef<ScoringModel>(reread.get())->indicatorAt(0)->weight(LongTerm), 1234 * 0.0001);

    // Rescored with the new weights, in memory and in the saved file.
    const StockScores expected = scoreSeries(*model_, *AdoptRef(db_->seriesForSymbol("AAA", false)));
    const StockEntry* aaa = db_->entries()->AtAs<StockEntry>(0);
    EXPECT_EQ(aaa->shortTermScore, expected.shortTerm);
    EXPECT_EQ(aaa->longTermScore, expected.longTerm);
    const NonnullRefPtr<StockDatabase> saved = MakeRef<StockDatabase>();
    ASSERT_TRUE(saved->loadFile((folder_ / "History.bin").string()));
    EXPECT_EQ(saved->findIndexEntry("AAA").longTermScore(), static_cast<int32_t>(expected.longTerm * 10000));
    EXPECT_EQ(saved->findIndexEntry("BBB").longTermScore(), 0);
}

} // namespace
} // namespace vt

namespace vt {
namespace {

class AcceptWeightsStopTest : public AcceptWeightsTest {};

TEST_F(AcceptWeightsStopTest, AStoppedPassChangesNothingAndANeverStoppedOneIsThePlainOne) {
    const RefPtr<ObjectList> search = AdoptRef(buildIndicatorList(nullptr));
    for (int32_t i = 0; i < kIndicatorCount; ++i) indicatorAt(*search, i)->setWeight(ShortTerm, 0.05 * (i + 1));
    // Gives the entry and the image real scores to compare with; without them the checks after a
    // stopped pass could be met by untouched placeholders.
    computeAllScores(*db_, *model_, nullptr);
    const StockEntry* aaa = db_->entries()->AtAs<StockEntry>(0);
    const double scoreBefore = aaa->shortTermScore;
    const int32_t storedBefore = db_->findIndexEntry("AAA").shortTermScore();
    const double weightBefore = model_->indicatorAt(0)->weight(ShortTerm);
    const std::string settingBefore = store_->getText("wMAT", "");

    testing::RecordingSink sink;
    // The check returns false to stop and true to go on, so this pass is stopped the first time it
    // asks.
    const Status stopped = acceptWeights(*db_, *model_, store_.get(), &sink, ShortTerm, *search, [] { return false; });
    EXPECT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.reason(), kScoringStoppedReason);
    EXPECT_EQ(sink.lastMessage(), "Scoring stopped: the weights were not changed.");
    EXPECT_FALSE(sink.showing());
    EXPECT_EQ(model_->indicatorAt(0)->weight(ShortTerm), weightBefore);
    EXPECT_EQ(aaa->shortTermScore, scoreBefore);
    EXPECT_EQ(db_->findIndexEntry("AAA").shortTermScore(), storedBefore);
    const NonnullRefPtr<SettingsStore> reread = MakeRef<SettingsStore>(kSettingsKeyPath, kSettingsVersion);
    EXPECT_EQ(reread->getText("wMAT", ""), settingBefore);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "History.bin"));

    // Never stopped: what the plain call does, to the bit.
    const Status accepted = acceptWeights(*db_, *model_, store_.get(), &sink, ShortTerm, *search, [] { return true; });
    EXPECT_TRUE(accepted.ok()) << accepted.reason();
    EXPECT_EQ(sink.lastMessage(), "Scoring complete.");
    const double viaCheck = aaa->shortTermScore;
    ASSERT_TRUE(acceptWeights(*db_, *model_, store_.get(), &sink, ShortTerm, *search));
    EXPECT_EQ(aaa->shortTermScore, viaCheck);
    // Gives the equality above its meaning: if the search weights scored the same as the old ones,
    // equal results would prove nothing.
    EXPECT_NE(aaa->shortTermScore, scoreBefore);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "History.bin"));
}

}  // namespace
}  // namespace vt
