#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QString>

class QImage;

enum class PosAlign { Left, Center, Right };

// Alignment, emphasis and size of one printed line. `doubleSize` is double
// width and double height together; the layouts never use one without the other.
struct PosStyle
{
    PosAlign align = PosAlign::Left;
    bool bold = false;
    bool doubleSize = false;
};

// Builds ESC/POS byte sequences for one printout. It remembers the style last
// sent since the initialise command so a line only carries the commands that
// change something; one generator therefore belongs to one printout.
class EscPosGenerator
{
public:
    enum class Paper { Mm58, Mm80 };

    explicit EscPosGenerator(Paper paper = Paper::Mm58);
    // "80mm" sets up wide paper; every other value the narrow one.
    static EscPosGenerator forPaperSize(const QString &paperSize);

    Paper paper() const { return m_paper; }
    // Characters of the rule line: 48 on wide paper, 32 on narrow.
    int ruleWidth() const;

    // ESC @; also forgets the style sent so far.
    QByteArray initialize();
    // ESC d n; nothing for a count outside 0..255.
    static QByteArray feed(int lines);
    // Five line feeds, then a full cut.
    static QByteArray cut();
    // Pulse on connector pin 2: 51 units on, 48 off.
    static QByteArray cashDrawerKick();

    // One text line in a style; characters the printer cannot show are
    // replaced (see encode), so a line never fails for its text.
    Result<QByteArray> text(const QString &text, const PosStyle &style);
    // A line of dashes as wide as the paper, plain style.
    QByteArray rule();
    // Centred raster of the image: one dot per pixel darker than mid-gray.
    QByteArray image(const QImage &image);

    // Latin-1 bytes of the text, the printer's default code page. A name
    // typed on a phone or a text the till writes itself must never keep a
    // ticket from printing, so what Latin-1 lacks is replaced: dashes by
    // "-", curly quotes by straight ones, an ellipsis by "...", a letter with
    // marks by its plain letter, anything else by "?". Control characters
    // would reach the printer as commands and are replaced too.
    static QByteArray encode(const QString &text);
    // The text as it prints, one character per printed column: what encode
    // makes of it. A line is cut and padded by this, not by the text's own
    // length, which counts an emoji as two and an ellipsis as one.
    static QString printedText(const QString &text);

private:
    QByteArray styleCommands(const PosStyle &style);

    Paper m_paper;
    PosAlign m_align = PosAlign::Left;
    bool m_bold = false;
    bool m_doubleSize = false;
};
