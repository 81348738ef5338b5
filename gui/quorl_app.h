#pragma once

#include "platform/application.h"

// The application object of quorl.
class TQuorlApp : public TApplication {
  public:
    TQuorlApp() : TApplication(nullptr) {}
    // A search still running is stopped and waited for before the windows go.
    ~TQuorlApp() override;
    void InitMainWindow() override;
};

// The program's entry, after the program-wide objects exist.
int OwlMain(int argc, char** argv);
