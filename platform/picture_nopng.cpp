/*
 * Refuses every PNG request with a reason; the bytes stay untouched.
 */
#include "picture.h"

bool PicturePng(const TPicture&, std::string&, std::string& why) {
    why = "this build has no Qt to draw PNG pictures; ask for .svg";
    return false;
}
