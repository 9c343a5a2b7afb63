#pragma once

#include <QString>

#include <optional>

// The till's own copy of a product photo the operator chose: a JPEG
// "prod_<ms>.jpg" in the documents folder, at most 1280 pixels on its
// longest side (quality 80), so uploads stay small whatever the camera made.
class ProductPhoto
{
public:
    static constexpr int kLongestSide = 1280;
    static constexpr int kQuality = 80;
    // Larger source files are refused rather than decoded on the UI thread.
    static constexpr qint64 kMaxSourceBytes = 40 * 1024 * 1024;

    // The stored copy's path; nothing when the file cannot be read as an
    // image or the copy cannot be written, also when anything already has
    // the copy's name (see FreshFile). A picture that does not encode as
    // JPEG is copied as it is.
    static std::optional<QString> storeCopy(const QString &source, const QString &documentsDir, qint64 nowMs);
};
