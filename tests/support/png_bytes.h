#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

// A small picture as the PNG bytes the cloud serves for a logo or a photo,
// of one colour.
QByteArray pngBytes(QSize size = QSize(2, 2), QColor colour = Qt::red);
