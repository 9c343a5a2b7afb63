#pragma once

#include <QLabel>

// The brand logo of the start-up screens, scaled to a width; the brand word
// in the primary colour stands in when the image cannot be loaded.
class BrandLogo : public QLabel
{
    Q_OBJECT

public:
    static constexpr const char *kAsset = "assets/images/logobraxmoor.png";

    explicit BrandLogo(int width, QWidget *parent = nullptr);

    bool showsImage() const { return m_showsImage; }

private:
    bool m_showsImage = false;
};
