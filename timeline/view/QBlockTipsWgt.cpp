/*
 * Shows a short text in a rounded, shadowed box that sizes itself to the text. setTipText passes
 * the text through layoutText, which wraps each line with wrapLine and stores the wrapped text and
 * its size; paintEvent draws from those stored values. A change of font or wrap width therefore
 * needs a new layout before the painting matches it.
 */
#include "timeline/view/QBlockTipsWgt.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QStringList>

struct QBlockTipsWgt::Private
{
    QGraphicsDropShadowEffect *shadow = nullptr;
    int cornerRadius = 3;
    int wrapWidth = 500;
    QString rawText;
    QString shownText;
    int textWidth = 0;
    int textHeight = 0;
};

namespace {

int lineWidth(const QFontMetrics &fm, const QString &text)
{
    // Measured with the same flags as in layoutText, so a line accepted here has the same width
    // there.
    return fm.boundingRect(QRect(), Qt::TextSingleLine, text).width();
}

} // namespace

QBlockTipsWgt::QBlockTipsWgt(QWidget *parent)
    : QWidget(parent), d(new Private)
{
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumWidth(50);
    setShadow(Qt::gray, 5);
    d->cornerRadius = 3;
}

QBlockTipsWgt::~QBlockTipsWgt()
{
    // The effect belongs to the widget; the widget lets it go with itself.
    delete d;
}

void QBlockTipsWgt::setTipText(const QString &text)
{
    d->rawText = text;
    const QSize size = layoutText(d->rawText);
    // Leaves a margin of 10 pixels left and right and 5 above and below; paintEvent starts the
    // text at (10, 5) to match.
    resize(size.width() + 20, size.height() + 10);
    update();
}

QString QBlockTipsWgt::tipText() const { return d->rawText; }

QString QBlockTipsWgt::shownText() const { return d->shownText; }

QString QBlockTipsWgt::wrapLine(const QString &line) const
{
    const QFontMetrics fm(font());
    const QStringList words = line.split(QLatin1Char(' '));
    // split() returns at least one entry, even for an empty line, so first() is valid.
    const QString &first = words.first();
    if (lineWidth(fm, first) <= d->wrapWidth) {
        if (words.size() == 1)
            return line;
        QString fitting = first;
        int used = 1;
        // Adds words as long as the joined line still fits. If "one two" fits and "one two three"
        // does not, the line ends after "two" and "three" goes on to the next call.
        while (used < words.size()) {
            const QString longer = fitting + QLatin1Char(' ') + words.at(used);
            if (lineWidth(fm, longer) > d->wrapWidth)
                break;
            fitting = longer;
            ++used;
        }
        if (used == words.size())
            return fitting;
        // Each call uses up at least one word, so the recursion ends.
        return fitting + QLatin1Char('\n') + wrapLine(words.mid(used).join(QLatin1Char(' ')));
    }
    // A word wider than the limit is broken after its last fitting character.
    int n = 1;
    // Counting starts at 1, so at least one character is taken even when it is wider than the
    // limit; otherwise the recursion would never end.
    while (n < first.size() && lineWidth(fm, first.left(n + 1)) <= d->wrapWidth)
        ++n;
    // The remainder of the broken word stays joined to the following words, so they can share its
    // last line.
    QString rest = first.mid(n);
    for (int i = 1; i < words.size(); ++i)
        rest += QLatin1Char(' ') + words.at(i);
    return first.left(n) + QLatin1Char('\n') + wrapLine(rest);
}

QSize QBlockTipsWgt::layoutText(const QString &text)
{
    d->shownText.clear();
    d->textWidth = 0;
    d->textHeight = 0;
    if (text.isEmpty())
        return QSize(0, 0);
    const QFontMetrics fm(font());
    const QStringList parts = text.split(QLatin1Char('\n'));
    for (int i = 0; i < parts.size(); ++i) {
        const QString wrapped = wrapLine(parts.at(i));
        if (i > 0)
            d->shownText += QLatin1Char('\n');
        d->shownText += wrapped;
        for (const QString &line : wrapped.split(QLatin1Char('\n'))) {
            const QRect r = fm.boundingRect(QRect(), Qt::TextSingleLine, line);
            d->textWidth = std::max(d->textWidth, r.width());
            d->textHeight += r.height();
        }
    }
    // Text 30 pixels wide is stored as 50, the minimum width, and the widget then becomes 70 wide
    // with its margins.
    d->textWidth = std::max(d->textWidth, minimumWidth());
    return QSize(d->textWidth, d->textHeight);
}

void QBlockTipsWgt::setShadow(const QColor &colour, int blurRadius)
{
    // The effect is created once; later calls only change its colour and blur.
    if (!d->shadow)
        d->shadow = new QGraphicsDropShadowEffect(this);
    d->shadow->setOffset(0, 0);
    d->shadow->setColor(colour);
    d->shadow->setBlurRadius(blurRadius);
    setGraphicsEffect(d->shadow);
}

void QBlockTipsWgt::mousePressEvent(QMouseEvent *) { close(); }

void QBlockTipsWgt::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Window));
    p.drawRoundedRect(rect(), d->cornerRadius, d->cornerRadius);
    p.setFont(font());
    p.setPen(palette().color(QPalette::Text));
    // QRect takes both corners as inclusive, so +9 and +4 give exactly textWidth by textHeight
    // from (10, 5).
    p.drawText(QRect(QPoint(10, 5), QPoint(d->textWidth + 9, d->textHeight + 4)), Qt::TextWrapAnywhere,
               d->shownText);
}
