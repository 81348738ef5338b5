#pragma once

#include <QPixmap>

namespace forms {

// A picture a picture box can show, or none. Copies share the image, so a picture handed from
// one box to another is the same picture.
class Picture {
  public:
    Picture() = default;
    explicit Picture(const QPixmap& pixmap) : pixmap_(pixmap) {}

    bool IsNone() const { return pixmap_.isNull(); }
    const QPixmap& Pixmap() const { return pixmap_; }

    friend bool operator==(const Picture& a, const Picture& b) {
        return a.pixmap_.cacheKey() == b.pixmap_.cacheKey();
    }

  private:
    QPixmap pixmap_;
};

}  // namespace forms
