// File names between the dialogs' strings and the core's paths: Chinese
// names, a user's folders and a character beyond the basic plane go across
// whole, and a file made through the core's path is the one Qt names.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>

#include "app/QtPath.h"
#include "text/PathText.h"

namespace dp::tests {
namespace {

constexpr const char* kNames[] = {
    "连衣裙-plan.csv",
    "C:/users/张小红/桌面/连衣裙 分析/连衣裙-items.xlsx",
    "/home/张小红/文档/我的店/plan.ics",
    "下载/emoji 😀 清单.txt",
    "plain.csv",
};

TEST(QtPathTest, NamesGoAcrossWholeBothWays) {
    for (const char* utf8 : kNames) {
        SCOPED_TRACE(utf8);
        const QString name = QString::fromUtf8(utf8);
        // Told in the system's own form: backslashes on Windows.
        EXPECT_EQ(Utf8FromPath(app::ToPath(name)), QDir::toNativeSeparators(name).toStdString());
        EXPECT_EQ(app::FromPath(PathFromUtf8(utf8)), name);
        EXPECT_EQ(app::FromPath(app::ToPath(name)), name);
    }
}

TEST(QtPathTest, AFileMadeThroughThePathIsTheOneQtNames) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("桌面/连衣裙 分析"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/连衣裙-plan.csv");
    {
        std::ofstream out(app::ToPath(file), std::ios::binary);
        out << "id\n";
        ASSERT_TRUE(out.good());
    }
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("连衣裙-plan.csv")});
    EXPECT_TRUE(std::filesystem::exists(app::ToPath(folder) / PathFromUtf8("连衣裙-plan.csv")));
}

// A name the file system holds but no text spells (bytes that are no UTF-8
// here, half a surrogate pair on Windows) is shown, never an exception.
TEST(QtPathTest, ANameNoTextSpellsIsStillShown) {
    std::filesystem::path::string_type native;
    native.push_back(static_cast<std::filesystem::path::value_type>(
        sizeof(std::filesystem::path::value_type) == 1 ? 0xFF : 0xD800));
    for (const char c : std::string("-plan.csv"))
        native.push_back(static_cast<std::filesystem::path::value_type>(c));
    QString shown;
    EXPECT_NO_THROW(shown = app::FromPath(std::filesystem::path(native)));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("-plan.csv")));
    EXPECT_EQ(shown.size(), 10);
}

}  // namespace
}  // namespace dp::tests
