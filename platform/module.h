#pragma once

// Where resources come from: the program's own, compiled into it.
class TModule {
  public:
    // The name is the old framework's module name; resources here need none.
    explicit TModule(const char* = nullptr) {}
    virtual ~TModule() = default;
};
