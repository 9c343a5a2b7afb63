#include "printing/line_fitter.h"

#include "printing/escpos_generator.h"

#include <algorithm>
#include <cmath>

namespace {

QString withoutTrailingSpaces(QString text)
{
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    return text;
}

qsizetype leadingSpaces(const QString &text, qsizetype from = 0)
{
    qsizetype i = from;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return i - from;
}

// The last place before `room` where a figure may go on to the next line:
// just after a group separator, a "." or "," between digits. Broken
// anywhere else, "1.000.000" would read as two amounts on paper. -1: none.
qsizetype lastGroupBreak(const QString &text, qsizetype from, qsizetype room)
{
    for (qsizetype i = std::min(room, text.size() - 1) - 1; i > from; --i) {
        const QChar c = text.at(i);
        if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && text.at(i - 1).isDigit() && text.at(i + 1).isDigit())
            return i + 1;
    }
    return -1;
}

// One typed line of printed text, broken at spaces where it can be, inside
// a word only after a figure's group separator, else at the width.
void wrapPrinted(const QString &printed, int width, QStringList &out)
{
    if (printed.size() <= width) {
        out.append(printed);
        return;
    }
    const qsizetype indentSize = leadingSpaces(printed);
    // An indent that would leave less than half a line is not kept.
    const QString indent = indentSize <= width / 2 ? printed.left(indentSize) : QString();
    QString rest = printed;
    bool first = true;
    while (true) {
        const qsizetype room = first ? width : width - indent.size();
        if (rest.size() <= room) {
            out.append(first ? rest : indent + rest);
            return;
        }
        // A space inside the text's own indent is no place to break.
        const qsizetype textStart = first ? indentSize : 0;
        const qsizetype space = rest.lastIndexOf(QLatin1Char(' '), room);
        qsizetype next = room;
        QString head;
        if (space > textStart) {
            head = withoutTrailingSpaces(rest.left(space));
            next = space;
        } else if (const qsizetype group = lastGroupBreak(rest, textStart, room); group > 0) {
            head = rest.left(group);
            next = group;
        } else {
            head = rest.left(room);
        }
        out.append(first ? head : indent + head);
        rest = rest.mid(next);
        rest = rest.mid(leadingSpaces(rest));
        if (rest.isEmpty())
            return;
        first = false;
    }
}

} // namespace

QStringList LineFitter::wrap(const QString &text, int width)
{
    width = std::max(1, width);
    QString typed = text;
    typed.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    typed.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList out;
    for (const QString &line : typed.split(QLatin1Char('\n')))
        wrapPrinted(EscPosGenerator::printedText(line), width, out);
    return out;
}

QStringList LineFitter::pair(const QString &left, const QString &right, int width)
{
    width = std::max(1, width);
    const QString figure = EscPosGenerator::printedText(right);
    if (figure.isEmpty()) {
        QStringList lines = wrap(left, width);
        for (QString &line : lines)
            line = withoutTrailingSpaces(line);
        return lines;
    }
    const qsizetype room = width - figure.size() - 1;
    const auto joined = [&](const QString &label) {
        return QString(label).leftJustified(width - figure.size(), QLatin1Char(' ')) + figure;
    };
    if (room >= 1) {
        const QStringList label = wrap(left, int(room));
        if (label.size() == 1 || room >= width / 4) {
            QStringList lines { joined(label.first()) };
            for (qsizetype i = 1; i < label.size(); ++i)
                lines.append(withoutTrailingSpaces(label.at(i)));
            return lines;
        }
    }
    QStringList lines;
    if (!EscPosGenerator::printedText(left).isEmpty()) {
        for (const QString &line : wrap(left, width))
            lines.append(withoutTrailingSpaces(line));
    }
    for (const QString &line : wrap(figure, width))
        lines.append(line.rightJustified(width, QLatin1Char(' ')));
    return lines;
}

QStringList LineFitter::columns(const QList<Cell> &columns, int chars)
{
    int total = 0;
    for (const Cell &c : columns)
        total += c.width;
    QList<int> widths;
    // Measured as printed: the printer's columns are what must add up.
    QStringList texts;
    bool fits = true;
    for (const Cell &c : columns) {
        widths.append(total < 1 ? 0 : int(std::llround(double(c.width) * chars / total)));
        texts.append(EscPosGenerator::printedText(c.text));
        // A break typed in the text is a line of its own, even in a column that fits.
        fits = fits && texts.back().size() <= widths.back() && !c.text.contains(QLatin1Char('\n'))
            && !c.text.contains(QLatin1Char('\r'));
    }
    const auto padded = [](const QString &text, int width, PosAlign align) {
        const int pad = std::max(0, width - int(text.size()));
        switch (align) {
        case PosAlign::Right:
            return QString(pad, QLatin1Char(' ')) + text;
        case PosAlign::Center:
            return QString(pad / 2, QLatin1Char(' ')) + text + QString(pad - pad / 2, QLatin1Char(' '));
        case PosAlign::Left:
            break;
        }
        return text + QString(pad, QLatin1Char(' '));
    };
    const auto trimmed = [](QString line) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        return line;
    };
    if (fits) {
        QString line;
        for (qsizetype i = 0; i < columns.size(); ++i)
            line += padded(texts.at(i), widths.at(i), columns.at(i).align);
        return { trimmed(line) };
    }

    // Left-aligned columns before a right-aligned figure: the columns keep
    // their places as far as they can (a text longer than its column pushes
    // the next one on, a space apart) and the figure gets the rest.
    const qsizetype last = columns.size() - 1;
    bool labelAndFigure = last >= 1 && columns.at(last).align == PosAlign::Right;
    for (qsizetype i = 0; i < last; ++i)
        labelAndFigure = labelAndFigure && columns.at(i).align == PosAlign::Left;
    if (labelAndFigure) {
        QString label;
        for (qsizetype i = 0; i + 1 < last; ++i)
            label += texts.at(i).leftJustified(std::max(widths.at(i), int(texts.at(i).size()) + 1));
        // The last of them as typed, so a break typed in it still starts a line.
        label += columns.at(last - 1).text;
        return pair(label, columns.at(last).text, chars);
    }

    // Any other shape: each column goes on over more lines within its own width.
    QList<QStringList> cells;
    qsizetype height = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        cells.append(wrap(columns.at(i).text, std::max(1, widths.at(i))));
        height = std::max(height, cells.back().size());
    }
    QStringList lines;
    for (qsizetype r = 0; r < height; ++r) {
        QString line;
        for (qsizetype i = 0; i < columns.size(); ++i)
            line += padded(cells.at(i).value(r), widths.at(i), columns.at(i).align);
        lines.append(trimmed(line));
    }
    return lines;
}
