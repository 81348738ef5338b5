#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The choices quorl keeps between runs, in a plain file of "name = value" lines. Each choice
// is kept by a setting that says how to read its value now, which values it takes and how to
// take one. A file that cannot be used as a whole is left aside: nothing of it is taken.

struct TKeptSetting {
    std::string name;  // lower case letters, digits and '-'
    // The value now, as the file holds it.
    std::function<std::string()> get;
    // Why a value read is not one of this setting's; empty when it is.
    std::function<std::string(const std::string& value)> check;
    // Takes a value that check let pass.
    std::function<void(const std::string& value)> set;
};

// "on" or "off".
TKeptSetting KeptSwitch(std::string name, std::function<bool()> get, std::function<void(bool)> set);
// A whole number from low to high.
TKeptSetting KeptNumber(std::string name, int low, int high, std::function<int()> get,
                        std::function<void(int)> set);
// One of the words, by its index.
TKeptSetting KeptWord(std::string name, std::vector<std::string> words, std::function<int()> get,
                      std::function<void(int)> set);
// Any text of one line; an empty one is not written.
TKeptSetting KeptText(std::string name, std::function<std::string()> get,
                      std::function<void(const std::string&)> set);
// Width and height ("640x560"), each from low to high.
TKeptSetting KeptSize(std::string name, int low, int high, std::function<std::pair<int, int>()> get,
                      std::function<void(int, int)> set);

class TSettings {
  public:
    // $XDG_CONFIG_HOME/quorl/settings, ~/.config/quorl/settings without it; empty when neither
    // that nor HOME is set.
    static std::string DefaultFile();

    // A setting of the same name takes the place of the one kept before.
    void Keep(TKeptSetting setting);
    const std::vector<TKeptSetting>& Kept() const { return kept_; }

    // Reads and checks the whole text; when it all can be used, its values wait for Apply.
    // Otherwise false, nothing waits, and problem says where and why ("line 3: level: 9 is
    // not from 0 to 7"). Names no setting keeps are not a fault: they are written back as read.
    bool Read(const std::string& text, std::string& problem);
    // The same from a file; a file that is not there is read as empty.
    bool ReadFile(const std::string& path, std::string& problem);
    // The value read for a name, or nullptr.
    const std::string* Read(const std::string& name) const;
    // Each value read is given to its setting.
    void Apply();
    // Every setting's value now, then the names unknown to it as they were read.
    std::string Text() const;
    // Text written whole or not at all, its folder made first; false with the reason.
    bool WriteFile(const std::string& path, std::string& problem) const;
    // Forgets what was read and removes the file; false with the reason when it stays.
    bool Forget(const std::string& path, std::string& problem);

  private:
    std::vector<TKeptSetting> kept_;
    // In the order read.
    std::vector<std::pair<std::string, std::string>> read_;
};
