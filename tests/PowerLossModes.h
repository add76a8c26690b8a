#pragma once
// The ways the power-loss tests let the power fail and come back, and what
// they count.
#include "PowerLossVfs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <string>

struct Mode {
    PowerLossVfs::Loss loss;
    const char* name;
    unsigned seeds;                 // ways the disk may come back from one cut
    bool powerSafeOverwrite = true; // what the disk promises SQLite
};

// Each reordered disk is checked afresh: fewer of them under the sanitizers,
// which slow every check several times over.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr unsigned reorderedSeeds = 6;
#else
inline constexpr unsigned reorderedSeeds = 16;
#endif

inline const Mode modes[] = {
    {PowerLossVfs::Loss::Clean, "clean", 1},
    {PowerLossVfs::Loss::Torn, "torn", 1},
    {PowerLossVfs::Loss::Torn, "torn, no power-safe overwrite", 1, false},
    {PowerLossVfs::Loss::Reordered, "reordered", reorderedSeeds},
};

// Points (cuts, and the power lost right after the end) and disks checked per mode.
struct Tally {
    std::map<std::string, std::pair<int, int>> byMode;
    void add(const Mode& m, unsigned seeds)
    {
        auto& [points, disks] = byMode[m.name];
        ++points;
        disks += int(seeds);
    }
    void print(const char* what) const
    {
        for (const auto& [mode, counts] : byMode)
            std::cout << what << ", " << mode << ": " << counts.first << " points x "
                      << counts.second / std::max(counts.first, 1) << " seeds = " << counts.second << " disks checked"
                      << std::endl;
    }
};

// The files under a folder as the power left them, to bring them back for
// every seed.
using FolderImage = std::map<QString, QByteArray>;

inline QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

inline FolderImage imageOf(const QString& folder)
{
    FolderImage image;
    for (const QString& path : filesUnder(folder)) {
        QFile f(path);
        image[path] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    return image;
}

inline void restore(const QString& folder, const FolderImage& image)
{
    for (const QString& path : filesUnder(folder))
        QFile::remove(path);
    for (const auto& [path, bytes] : image) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
}

// Brings the power back once per seed of `mode`, each time on the disk as
// the cut left it, and runs `check`.
template <class Check>
void everyWayBack(PowerLossVfs& vfs, const QString& folder, const Mode& mode, Check check)
{
    const PowerLossVfs::Outage outage = vfs.takeOutage();
    const FolderImage image = imageOf(folder);
    for (unsigned seed = 0; seed < mode.seeds; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        if (seed > 0)
            restore(folder, image);
        vfs.settle();
        outage.apply(seed);
        check();
    }
}

// Runs `run(nth, mode, cut)` in every mode with the power failing at its nth
// call, for every nth until the operation ends before it: that last point
// is the power lost right after it finished. `run` arms the cut
// (vfs.cutAt(nth, mode.loss)) where its operation starts, sets `cut` to
// vfs.cut() once every connection is closed, and brings the power back
// through everyWayBack(). At most `maxSeeds` ways back from each cut, for
// cases whose every point is slow to set up.
template <class Run>
void everyPowerCut(PowerLossVfs& vfs, Tally& tally, const std::string& what, Run run, unsigned maxSeeds = UINT_MAX)
{
    // After a fatal failure every cut would stop at its first point and claim
    // the power never failed: the failure has already said what went wrong.
    if (testing::Test::HasFatalFailure())
        return;
    for (Mode mode : modes) {
        mode.seeds = std::min(mode.seeds, maxSeeds);
        vfs.promisePowerSafeOverwrite(mode.powerSafeOverwrite);
        int cuts = 0;
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << what << ", " << mode.name << ", power lost at call " << nth);
            bool cut = false;
            run(nth, mode, cut);
            tally.add(mode, mode.seeds);
            if (!cut || testing::Test::HasFatalFailure())
                break;
            ++cuts;
        }
        if (testing::Test::HasFatalFailure())
            return;
        EXPECT_GT(cuts, 1) << what << ", " << mode.name << ": the power never failed inside it";
    }
}
