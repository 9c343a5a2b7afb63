#pragma once

#include "utils/result.h"

#include <QString>

#include <memory>

class QTemporaryDir;
class QTemporaryFile;

// Photos leave the till as smaller JPEG copies, never as the file chosen.
// The copies live in a folder only this user can read, each under a name of
// its own, and vanish when the returned file is destroyed (with the upload
// that sent it).
class PhotoCompressor
{
public:
    // Longest side of a copy, in pixels; a smaller photo keeps its size.
    static constexpr int kMaxSide = 1600;
    static constexpr int kJpegQuality = 80;

    PhotoCompressor();
    ~PhotoCompressor();
    PhotoCompressor(const PhotoCompressor &) = delete;
    PhotoCompressor &operator=(const PhotoCompressor &) = delete;

    // The compressed copy, open and positioned at its start; an error when
    // the file is missing or is not an image this till can read.
    Result<std::unique_ptr<QTemporaryFile>> compress(const QString &path);

    // The private folder, once a copy was made ("" before).
    QString folder() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
