/*
 * Runs a frameless message box whose look comes from a resource that a global hook may alter
 * during construction. The setters prepare content: setText() wraps and measures, setButtons()
 * creates the buttons, setIconType() just stores a number. showEvent() then loads the icon, sizes
 * the box through computeLayout() and places it; painting reads the stored boxes. Since text and
 * buttons take fonts and images from the resource when they are set, the resource must be in place
 * first. A button's result code becomes the return value of exec().
 */
#include "widgets/QGMMessageBox.h"

#include "widgets/QGMAppInfo.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>

#include <climits>

// Fills in defaults that a creation hook or setResource() can replace. The -1 sizes mean not
// fixed: computeLayout() honours fixedWidth and fixedHeight only above zero.
QGMMessageBoxResource::QGMMessageBoxResource()
    : okText(QStringLiteral("OK")),
      cancelText(QStringLiteral("Cancel")),
      yesText(QStringLiteral("Yes")),
      noText(QStringLiteral("No")),
      buttonRightInset(20),
      buttonSpacing(15),
      titleFont(QGMAppInfo::instance()->font()),
      messageFont(QGMAppInfo::instance()->font()),
      titleBarHeight(QGMAppInfo::instance()->titleBarHeight()),
      buttonBarHeight(QGMAppInfo::instance()->buttonBarHeight()),
      closeOffsetX(0),
      closeOffsetY(0),
      closeEnabled(1),
      fixedWidth(-1),
      fixedHeight(-1),
      iconOffset(0),
      imageFolder(applicationDirCached() + QStringLiteral("/pic/"))
{
    for (int i = 0; i < 4; ++i) {
        buttonTextColors[i] = Qt::black;
        highlightedTextColors[i] = Qt::black;
    }
    const QMargins m = QGMAppInfo::instance()->contentMargins();
    marginLeft = m.left();
    marginTop = m.top();
    marginRight = m.right();
    marginBottom = m.bottom();
}

namespace {
// One hook serves all boxes; setting another replaces it, and null turns it off. Boxes already
// constructed are unaffected.
QGMMessageBox::CreationHook g_creationHook = nullptr;

int singleLineWidth(const QFontMetrics &fm, const QString &text)
{
    return fm.boundingRect(QRect(), Qt::TextSingleLine, text).width();
}
} // namespace

struct QGMMessageBox::Private
{
    QString title;
    // Owned here. Null means no icon was chosen, while an image that is itself null means its file
    // was not found; layout and painting treat both as no icon.
    QImage *statusIcon = nullptr;
    QString message;
    int iconType = 0;
    QRect iconBox = QRect(QPoint(0, 0), QPoint(-1, -1));
    QGMBaseButton *closeButton = nullptr;
    QList<QGMBaseButton *> buttons;
    int buttonSet = 1;
    QGMMessageBoxResource resource;
    int minButtonWidth = 80;
    int minWidth = 0;
    int minHeight = 0;
    // Set at the first show, so that a box hidden and shown again stays where it was left.
    bool positioned = false;
    // Stays -1 until setText() has measured something; computeLayout() counts that as 0.
    int textWidth = -1;
    int textHeight = -1;
    QString wrappedText;
    QRect textBox = QRect(QPoint(0, 0), QPoint(-1, -1));
    int maxTextWidth = 500;
    int textLeftOffset = 0;
};

QGMMessageBox::QGMMessageBox(QWidget *parent)
    : QGMDialog(parent), d(new Private)
{
    d->title = QGMAppInfo::instance()->productTitle();
    // updateDrawLayout() uses the close button without a null test, so it is created before
    // anything that might cause a layout.
    d->closeButton = new QGMBaseButton(this);
    // Must precede the lines below: palette, margins, fonts and the image folder behind
    // imagePath() are read from the resource from here on.
    if (g_creationHook)
        g_creationHook(d->resource);
    setPalette(d->resource.palette);

    const QGMMessageBoxResource &r = d->resource;
    setAttribute(Qt::WA_TranslucentBackground, true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(d->title);
    setFrameMargins(r.marginLeft, r.marginTop, r.marginRight, r.marginBottom);

    setBackgroundImageFile(imagePath(QStringLiteral("bg_msg.png")), false);

    const QString iconPath = imagePath(QStringLiteral("msg_title_icon.png"));
    const QImage titleIcon = QFile::exists(iconPath) ? QImage(iconPath) : QImage();
    setTitleIconFile(iconPath);
    if (!titleIcon.isNull()) {
        const int x = r.marginLeft + 10;
        const int y = r.marginTop + (r.titleBarHeight - titleIcon.height()) / 2;
        // The last two arguments are inclusive corners, hence the - 1. With a top margin of 2, a
        // 30 pixel title bar and a 16 pixel icon, y is 9 and the bottom is 24.
        setTitleIconRect(x, y, x + titleIcon.width() - 1, y + titleIcon.height() - 1);
    }

    setTitleAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A null image has width 0, so without an icon the title starts 15 pixels inside the margin.
    const int textX = r.marginLeft + 10 + titleIcon.width() + 5;
    // A zero-width rectangle runs to the right frame margin.
    setTitleTextRect(textX, r.marginTop, textX - 1, r.marginTop + r.titleBarHeight - 1);
    setTitleBarHeight(r.marginTop + r.titleBarHeight);
    setTitleText(d->title);

    setFont(r.titleFont);
    setResizeFlags(0);
    setBackgroundCorners(58, 58, 58, 58, 58, 58, 58, 58);

    // A provisional size that computeLayout() replaces at show. With zero margins and bars of 30
    // and 40 pixels, h is 152 and the width 245.
    const int h = r.marginBottom + r.marginTop + r.buttonBarHeight + r.titleBarHeight + 82;
    resize(static_cast<int>(h * 1.618), h);

    d->closeButton->setStateImageFile(imagePath(QStringLiteral("btn_close.png")), 1);
    connect(d->closeButton, &QAbstractButton::clicked, this, &QGMMessageBox::OnBtnClose);
}

QGMMessageBox::~QGMMessageBox()
{
    delete d->statusIcon;
    delete d;
    d = nullptr;
}

void QGMMessageBox::setCreationHook(CreationHook hook)
{
    g_creationHook = hook;
}

// Shows a box on the stack and blocks until it is done, returning the code of the pressed button
// or CloseResult. An empty title keeps the product title.
int QGMMessageBox::showMessage(QWidget *parent, const QString &text, const QString &title, int iconType, int buttons)
{
    QGMMessageBox box(parent);
    if (!title.isEmpty())
        box.setTitle(title);
    // A box without this flag could open hidden behind a parent that stays on top. It is set
    // before exec() because changing window flags hides a visible window.
    if (parent && (parent->windowFlags() & Qt::WindowStaysOnTopHint))
        box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.setButtons(buttons);
    box.setIconType(iconType);
    box.setText(text);
    return box.exec();
}

QString QGMMessageBox::imagePath(const QString &fileName) const
{
    QString path = d->resource.imageFolder + QLatin1Char('\\') + fileName;
    normalizeNativePath(path);
    return path;
}

void QGMMessageBox::setTitle(const QString &title)
{
    d->title = title;
    setTitleText(title);
}

// Wraps, limits and measures the text with the message font and maximum width in force now.
// Changing either later has no effect until setText() is called again.
void QGMMessageBox::setText(const QString &text)
{
    d->message = text;
    const QFontMetrics fm(d->resource.messageFont);
    // The box fits the screen whatever it is given: a text longer than any screen shows is cut before it is
    // wrapped, and the wrapped lines below the screen's height are left out, a last line telling so.
    constexpr int kMostShown = 10000;
    const QChar more(0x2026);
    const bool cut = text.size() > kMostShown;
    QStringList wrapped;
    const QStringList lines = (cut ? text.left(kMostShown) + more : text).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        wrapped << wrapLine(line);
    const QGMMessageBoxResource &r = d->resource;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // computeLayout() adds the same bars and margins plus 40 pixels around the text, so
    // subtracting 60 leaves a full box 20 pixels short of the available height.
    const int room = screen ? screen->availableGeometry().height() - r.titleBarHeight - r.buttonBarHeight
                                  - r.marginTop - r.marginBottom - 60
                            : INT_MAX;
    int width = 0;
    int height = 0;
    QStringList shown;
    // wrapLine() returns several lines in one string; joining and splitting again gives one entry
    // per displayed line.
    const QStringList all = wrapped.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    for (int i = 0; i < all.size(); ++i) {
        const QRect line = fm.boundingRect(QRect(), Qt::TextSingleLine, all.at(i));
        // Demands room for this line and an ellipsis line after it, so the ellipsis fits when it
        // is needed. With room 100 and 20 pixel lines, four lines and the ellipsis are shown; a
        // text of exactly five lines is shown whole, because the last line is exempt. The first
        // line is shown in any case.
        if (i > 0 && height + 2 * line.height() > room && i + 1 < all.size()) {
            shown << QString(more);
            height += line.height();
            break;
        }
        shown << all.at(i);
        width = qMax(width, line.width());
        height += line.height();
    }
    d->wrappedText = shown.join(QLatin1Char('\n'));
    d->textWidth = width;
    d->textHeight = height;
}

void QGMMessageBox::setMaxTextWidth(int width)
{
    d->maxTextWidth = qMax(1, width);
}

// Breaks one line, which must contain no newline, by taking as many words as fit and calling
// itself for the rest. If ten characters fit, "the quick brown fox" becomes "the quick" and "brown
// fox". The space at a break is dropped; repeated spaces elsewhere survive, since split() keeps
// empty words.
QString QGMMessageBox::wrapLine(const QString &line) const
{
    const QFontMetrics fm(d->resource.messageFont);
    const int limit = d->maxTextWidth;
    const QStringList words = line.split(QLatin1Char(' '));
    const QString &first = words.first();
    if (singleLineWidth(fm, first) <= limit) {
        if (words.size() == 1)
            return first;
        QString result = first;
        int i = 1;
        while (i < words.size() && singleLineWidth(fm, result + QLatin1Char(' ') + words.at(i)) <= limit) {
            result += QLatin1Char(' ') + words.at(i);
            ++i;
        }
        if (i == words.size())
            return result;
        return result + QLatin1Char('\n') + wrapLine(words.mid(i).join(QLatin1Char(' ')));
    }
    // Starting at 1 guarantees progress: each call uses up at least one character even if none
    // fits, so the recursion ends. With room for five characters, "abcdefgh ij" becomes "abcde",
    // "fgh" and "ij".
    int keep = 1;
    while (keep < first.size() && singleLineWidth(fm, first.left(keep + 1)) <= limit)
        ++keep;
    const QString rest = first.mid(keep);
    const QString remaining = words.mid(1).join(QLatin1Char(' '));
    QString next;
    // Happens only for a one-character word that is too wide; the loop above cannot take in the
    // whole of a longer one.
    if (rest.isEmpty())
        next = remaining;
    else
        next = words.size() > 1 ? rest + QLatin1Char(' ') + remaining : rest;
    // A single over-wide character with nothing after it ends the line: no empty line follows.
    if (next.isEmpty() && words.size() == 1)
        return first.left(keep);
    return first.left(keep) + QLatin1Char('\n') + wrapLine(next);
}

QString QGMMessageBox::wrappedText() const
{
    return d->wrappedText;
}

QSize QGMMessageBox::textSize() const
{
    return QSize(d->textWidth, d->textHeight);
}

void QGMMessageBox::setIconType(int type)
{
    d->iconType = type;
}

// Replaces all buttons. The argument is one set combined with highlight bits, which are masked off
// before the switch; an unlisted set leaves the box without buttons. A lone Cancel button answers
// to HighlightSecond, not HighlightFirst.
void QGMMessageBox::setButtons(int set)
{
    while (!d->buttons.isEmpty())
        delete d->buttons.takeLast();
    d->buttonSet = set;
    const bool highlightFirst = set & HighlightFirst;
    const bool highlightSecond = set & HighlightSecond;
    const QGMMessageBoxResource &r = d->resource;
    switch (set & ~(HighlightFirst | HighlightSecond)) {
    case OkSet:
        addButton(r.okText, OkResult, highlightFirst);
        break;
    case CancelSet:
        addButton(r.cancelText, CancelResult, highlightSecond);
        break;
    case YesNoSet:
        addButton(r.yesText, YesResult, highlightFirst);
        addButton(r.noText, NoResult, highlightSecond);
        break;
    default:
        break;
    }
}

void QGMMessageBox::addButton(const QString &text, int code, bool highlighted)
{
    const QGMMessageBoxResource &r = d->resource;
    auto *button = new QGMBaseButton(this);
    button->setStateImageFile(imagePath(QStringLiteral("btn_common.png")), 1);
    button->setTextColors(r.buttonTextColors[0], r.buttonTextColors[1], r.buttonTextColors[2],
                          r.buttonTextColors[3]);
    // Without a usable highlight image the button keeps the common look, but it still becomes the
    // default below.
    if (highlighted && !r.highlightedImage.isEmpty() && QFile::exists(r.highlightedImage)) {
        button->setStateImageFile(r.highlightedImage, 1);
        button->setTextColors(r.highlightedTextColors[0], r.highlightedTextColors[1], r.highlightedTextColors[2],
                              r.highlightedTextColors[3]);
    }
    button->setFont(r.buttonFont);
    button->setText(text);
    button->setResultCode(code);
    // Return presses the emphasised button, not whichever button has the focus: on the save question the focus
    // starts on "Don't Save", the emphasis is on "Save".
    bool hasDefault = false;
    for (QGMBaseButton *other : qAsConst(d->buttons))
        hasDefault = hasDefault || other->isDefault();
    if (highlighted) {
        for (QGMBaseButton *other : qAsConst(d->buttons))
            other->setAutoDefault(false);
        button->setDefault(true);
    } else if (hasDefault) {
        button->setAutoDefault(false);
    }
    // Leaves 10 pixels on either side of the text: a 100 pixel text gives 120, a 45 pixel text the
    // minimum of 80.
    const int width = qMax(d->minButtonWidth, singleLineWidth(QFontMetrics(r.buttonFont), text) + 20);
    button->resize(width, button->height());
    d->buttons.append(button);
    connect(button, &QAbstractButton::clicked, this, &QGMMessageBox::OnBtnDone);
    // A child added to a visible window stays hidden until shown, and the row has to be placed
    // anew.
    if (isVisible()) {
        button->show();
        updateDrawLayout();
    }
}

QList<QGMBaseButton *> QGMMessageBox::buttons() const
{
    return d->buttons;
}

QGMBaseButton *QGMMessageBox::closeButton() const
{
    return d->closeButton;
}

// Applies just the palette at once. Text and buttons already set keep their old measurements and
// look, and the constructor's frame margins and title geometry stay as they were.
void QGMMessageBox::setResource(const QGMMessageBoxResource &resource)
{
    d->resource = resource;
    setPalette(resource.palette);
}

QGMMessageBoxResource QGMMessageBox::resource() const
{
    return d->resource;
}

QFont QGMMessageBox::messageFont() const
{
    return d->resource.messageFont;
}

void QGMMessageBox::OnBtnClose()
{
    done(CloseResult);
}

void QGMMessageBox::OnBtnDone()
{
    auto *button = qobject_cast<QGMBaseButton *>(sender());
    // sender() is null when the slot is called directly. A code of -1 marks a button that does not
    // close the box.
    if (!button || button->resultCode() == -1)
        return;
    done(button->resultCode());
}

// Computes the box size and the areas for icon and text from the measured text, so it must run
// after setText() and setButtons(). A 48 pixel icon takes 88 pixels, 20 on either side, and a 200
// pixel text then takes 220; without an icon the text takes 240. The button row can widen the box,
// unless the width is fixed.
void QGMMessageBox::computeLayout()
{
    const QGMMessageBoxResource &r = d->resource;
    const bool hasIcon = d->statusIcon && !d->statusIcon->isNull();
    const int tw = qMax(0, d->textWidth);
    const int th = qMax(0, d->textHeight);
    const int iconArea = hasIcon ? d->statusIcon->width() + 40 : 0;
    const int textArea = hasIcon ? tw + 20 : tw + 40;
    d->textLeftOffset = hasIcon ? 0 : 20;
    const int contentWidth = r.marginLeft + r.marginRight + iconArea + textArea;
    const int contentHeight = r.titleBarHeight + r.buttonBarHeight + r.marginTop + r.marginBottom + th + 40;
    int rowWidth = r.marginLeft + r.marginRight + 2 * r.buttonRightInset;
    for (int i = 0; i < d->buttons.size(); ++i)
        rowWidth += d->buttons.at(i)->width() + (i > 0 ? r.buttonSpacing : 0);
    const int w = r.fixedWidth > 0 ? qMax(r.fixedWidth, d->minWidth) : qMax(qMax(contentWidth, d->minWidth), rowWidth);
    const int h = r.fixedHeight > 0 ? qMax(r.fixedHeight, d->minHeight) : qMax(contentHeight, d->minHeight);
    // Half of the spare height goes above the content. With zero margins, bars of 30 and 40, text
    // height 60 and a height of 250, slack is 40 and the content starts at 70.
    const int slack = (h - r.titleBarHeight - r.buttonBarHeight - r.marginTop - r.marginBottom - (th + 40)) / 2;
    const int top = r.marginTop + r.titleBarHeight + slack;
    d->iconBox = QRect(r.marginLeft, top, iconArea, th + 40);
    d->textBox = QRect(r.marginLeft + iconArea, top, textArea, th + 40);
    resize(w, h);
}

void QGMMessageBox::updateDrawLayout()
{
    if (!d)
        return;
    const QGMMessageBoxResource &r = d->resource;
    const int W = width();
    const int H = height();
    d->closeButton->move(W - d->closeButton->width() - r.marginRight - r.closeOffsetX, r.marginTop + r.closeOffsetY);
    d->closeButton->setEnabled(r.closeEnabled != 0);
    int right = W - r.buttonRightInset - r.marginRight;
    const int barTop = H - r.marginBottom - r.buttonBarHeight;
    // Walks from the last button to the first, so the last one added ends up rightmost. In a 308
    // pixel wide box with zero margins, inset 20 and spacing 15, two 80 pixel buttons land at x =
    // 208 and x = 113.
    for (int i = d->buttons.size() - 1; i >= 0; --i) {
        QGMBaseButton *b = d->buttons.at(i);
        b->move(right - b->width(), barTop + (r.buttonBarHeight - b->height()) / 2);
        right -= b->width() + r.buttonSpacing;
    }
}

void QGMMessageBox::showEvent(QShowEvent *event)
{
    // The icon is reloaded at each show, so a type set while the box was hidden takes effect.
    delete d->statusIcon;
    d->statusIcon = nullptr;
    QString file;
    switch (d->iconType) {
    case WarningIcon:
        file = QStringLiteral("warning.png");
        break;
    case SuccessIcon:
        file = QStringLiteral("Success.png");
        break;
    case ErrorIcon:
        file = QStringLiteral("error.png");
        break;
    case HelpIcon:
        file = QStringLiteral("help.png");
        break;
    default:
        break;
    }
    if (!file.isEmpty()) {
        const QString path = imagePath(file);
        d->statusIcon = new QImage(QFile::exists(path) ? QImage(path) : QImage());
    }
    // Comes after loading the icon, whose width it needs, and before positioning, which needs the
    // final size.
    computeLayout();
    if (!d->positioned) {
        d->positioned = true;
        if (QWidget *p = parentWidget()) {
            const QPoint g = p->mapToGlobal(QPoint(0, 0));
            int x = g.x() + (p->width() - width()) / 2;
            int y = g.y() + (p->height() - height()) / 2;
            const QRect avail = QGuiApplication::primaryScreen()->availableVirtualGeometry();
            // A box wider than its parent can start left of the desktop: a 308 pixel box over a
            // 200 pixel parent at x = 0 gives -54, which becomes 50 if the available area starts
            // at 0.
            if (x < avail.left())
                x = avail.left() + 50;
            if (y < avail.top())
                y = avail.top() + 50;
            move(x, y);
        } else {
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
        }
    }
    QGMDialog::showEvent(event);
}

void QGMMessageBox::paintEvent(QPaintEvent *event)
{
    // Goes first because the background would otherwise cover icon and text.
    QGMDialog::paintEvent(event);
    QPainter painter(this);
    drawIcon(&painter);
    drawText(&painter);
}

void QGMMessageBox::drawIcon(QPainter *painter)
{
    if (!d->statusIcon || d->statusIcon->isNull())
        return;
    const QSize s = d->statusIcon->size();
    const int x = d->iconBox.left() + (d->iconBox.width() - s.width()) / 2;
    // A positive iconOffset raises the icon above the centre.
    const int y = d->iconBox.top() + (d->iconBox.height() - s.height()) / 2 - d->resource.iconOffset;
    painter->drawImage(x, y, *d->statusIcon);
}

void QGMMessageBox::drawText(QPainter *painter)
{
    if (d->wrappedText.isEmpty())
        return;
    painter->save();
    painter->setFont(d->resource.messageFont);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setPen(palette().color(QPalette::Text));
    const int x = d->textBox.left() + d->textLeftOffset;
    // The text box is 40 pixels higher than the text, so the text starts 20 pixels below the box's
    // top.
    const int y = d->textBox.top() + (d->textBox.height() - d->textHeight) / 2;
    painter->drawText(QRect(x, y, d->textWidth, d->textHeight), Qt::TextWrapAnywhere, d->wrappedText);
    painter->restore();
}
