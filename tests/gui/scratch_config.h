#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

// The user's own settings are never read or written by a test: while one lives, the program's
// configuration folder (XDG_CONFIG_HOME) is a fresh scratch folder, removed afterwards.
class TScratchConfig {
  public:
    TScratchConfig() {
        if (const char* old = getenv("XDG_CONFIG_HOME")) before_ = old;
        char pattern[] = "/tmp/quorl_configXXXXXX";
        const char* made = mkdtemp(pattern);
        folder_ = made ? made : "/nonexistent/quorl_config";
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    ~TScratchConfig() {
        if (before_)
            setenv("XDG_CONFIG_HOME", before_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TScratchConfig(const TScratchConfig&) = delete;
    TScratchConfig& operator=(const TScratchConfig&) = delete;

    const std::string& Folder() const { return folder_; }
    // Where the program keeps its settings meanwhile.
    std::string SettingsFile() const { return folder_ + "/quorl/settings"; }

  private:
    std::string folder_;
    std::optional<std::string> before_;
};
