/*
 * Gives preference pages their heading, the line beside it and the shared handling of folder rows.
 * A derived page fills its FolderLine structs, passes each to initFolderLine() and then to
 * setFolderLine(), and stacks them with layoutFolderLines(). A click on a row's button reaches the
 * page's OnChangePath(), which can hand its rows to changeFolderOfSender() to update the one
 * clicked. Only the shown row changes here; storing it is left to apply().
 */
#include "editor/QBasePreferWgt.h"

#include "editor/common/EditorSettings.h"
#include "editor/common/EditorSkins.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMLineEdit.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>

namespace {
const QColor pageColor(36, 36, 36);
} // namespace

QBasePreferWgt::QBasePreferWgt(QWidget *parent) : QGMWidget(parent), m_labHeading(new QLabel(this))
{
    m_labHeading->setObjectName(QStringLiteral("m_labHeading"));
    initLabelStyle(m_labHeading, 13);
    QPalette palette = m_labHeading->palette();
    palette.setColor(QPalette::Window, pageColor);
    m_labHeading->setPalette(palette);
    m_labHeading->setAutoFillBackground(true);
    m_labHeading->show();
    setBackgroundColor(pageColor);
}

QBasePreferWgt::~QBasePreferWgt() = default;

// The constructor leaves the heading empty because title() is pure virtual at that point, so a
// derived page has to call this from its own constructor.
void QBasePreferWgt::retranslate() { setHeadingText(title()); }

void QBasePreferWgt::setHeadingText(const QString &text)
{
    m_labHeading->setText(text);
    // The size must be settled before the move, which centres the label in the 40-px heading band:
    // a 16-px label lands at y 12.
    m_labHeading->adjustSize();
    m_labHeading->move(19, (40 - m_labHeading->height()) / 2);
}

void QBasePreferWgt::resetDefault() {}

void QBasePreferWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(64, 64, 64));
    const int y = m_labHeading->geometry().center().y();
    painter.drawLine(m_labHeading->geometry().right() + 1 + 20, y, width() - 20, y);
}

void QBasePreferWgt::initFolderLine(FolderLine &line)
{
    initLabelStyle(line.label, 13);
    initCommonButton3Style(line.button, 80, 24);
    initLineEditStyle(line.edit, 280, 22);
    initTextColor(line.edit, QPalette::Text, QColor(200, 200, 200));
    line.edit->setReadOnly(true);
    connect(line.button, &QAbstractButton::clicked, this, &QBasePreferWgt::OnChangePath);
}

void QBasePreferWgt::setFolderLine(FolderLine &line, const QString &folder)
{
    QString path = folder;
    normalizeNativePath(path);
    line.edit->setText(path);
    // Keeps the start of a long path in view rather than its end.
    line.edit->setCursorPosition(1);
    line.folder = path;
}

void QBasePreferWgt::changeFolderOfSender(const QList<FolderLine *> &lines)
{
    // sender() is set only while a slot runs for a signal, so this must be called from within
    // OnChangePath(). A cancelled dialog gives an empty folder and leaves the row unchanged.
    FolderLine *target = nullptr;
    for (FolderLine *line : lines)
        if (line->button == sender())
            target = line;
    QString folder = QFileDialog::getExistingDirectory(this, tr("Save to"),
                                                       target ? target->folder : QStringLiteral("."),
                                                       QFileDialog::ShowDirsOnly);
    if (folder.isEmpty() || !target)
        return;
    normalizeNativePath(folder);
    if (isFolderWritable(folder))
        setFolderLine(*target, folder);
}

int QBasePreferWgt::layoutFolderLines(const QList<FolderLine *> &lines, int top)
{
    int bottom = top;
    for (FolderLine *line : lines) {
        line->label->move(50, top);
        QGMBaseButton *button = line->button;
        // With top 40, a 16-px label and a 24-px button, the button sits at y 66, its bottom is 90
        // and the next label starts at 105.
        button->move(width() - 60 - button->width(), line->label->geometry().bottom() + 1 + 10);
        // The line starts at x 50, so subtracting 66 leaves a 16-px gap before the button; qMax
        // avoids a negative width on a narrow page.
        line->edit->setFixedSize(qMax(0, button->x() - 66), 20);
        line->edit->move(50, button->y() + 3);
        bottom = button->geometry().bottom() + 1;
        top = bottom + 15;
    }
    return bottom;
}

bool QBasePreferWgt::sameFolder(const QString &a, const QString &b) { return QDir(a) == QDir(b); }
