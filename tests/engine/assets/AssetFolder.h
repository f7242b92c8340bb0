/*
 * Points the asset root at a fresh temporary directory for as long as one AssetFolder lives.
 * Members initialise in order, so the old root is saved before the constructor body replaces it.
 * The destructor puts that root back before it deletes the directory.
 */
#pragma once
// A scratch asset folder for one test: files are written into it and Assets reads from it.
#include "engine/assets/Assets.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>

namespace testing_assets {

// Call it only while a test runs, since current_test_info() is null otherwise. The process id
// keeps parallel runs apart, and remove_all clears leftovers under the same name.
inline std::filesystem::path ScratchDir(const std::string& purpose) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::temp_directory_path() / ("zelkora-" + purpose + "-" + std::to_string(::getpid()) + "-" +
                                                         info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

struct AssetFolder {
    std::filesystem::path dir = ScratchDir("assets");
    std::filesystem::path previous = engine::Assets::Root();
    AssetFolder() { engine::Assets::SetRoot(dir); }
    ~AssetFolder() {
        engine::Assets::SetRoot(previous);
        std::filesystem::remove_all(dir);
    }
    void Add(const std::map<std::string, std::string>& files) const {
        for (auto& [name, text] : files)
            Write(dir / name, text);
    }
};

} // namespace testing_assets
