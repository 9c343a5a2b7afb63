#pragma once

#include "printing/escpos_generator.h"

#include <QList>
#include <QString>
#include <QStringList>

// Breaks printout texts into lines that stay on the paper. Widths count
// printed characters (EscPosGenerator::printedText): an ellipsis takes three,
// an emoji one, a letter with a combining mark one. Nothing is ever cut off:
// a text that does not fit goes on over as many lines as it needs.
class LineFitter
{
public:
    // The text as printed, in lines of at most `width` characters: a break
    // typed in the text starts a line, a line too long breaks at its last
    // space that fits, and a word longer than a line after its last group
    // separator that fits ("1.000.000." then "000", never inside the digits
    // of a group), else at the width itself.
    // Lines after a break keep the indent the text starts with, so an option
    // or a note stays under its item. A text that fits comes back unchanged,
    // an empty one as one empty line.
    static QStringList wrap(const QString &text, int width);

    // A label and its figure on `width` characters, the figure right-aligned.
    // The label gets the room the figure leaves (one space between them) and
    // goes on over more lines at that room, the figure staying on the first.
    // When the figure leaves the label less than a quarter of the line, the
    // label takes whole lines and the figure follows on a line of its own.
    // Lines carry no trailing spaces.
    static QStringList pair(const QString &left, const QString &right, int width);

    // One column of a column line: its text, its share of the line (a
    // relative width) and where the text sits within its share.
    struct Cell
    {
        QString text;
        int width = 1;
        PosAlign align = PosAlign::Left;
    };
    // Column shares of `chars` characters, each rounded, halves away from
    // zero. When every text fits its share: one line of the texts padded to
    // their shares, without trailing spaces. Otherwise nothing is cut: left
    // columns before a right-aligned last one keep their places as far as
    // they can and pair() sets them against the last; any other line breaks
    // each text within its own share.
    static QStringList columns(const QList<Cell> &columns, int chars);
};
