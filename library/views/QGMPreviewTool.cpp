/*
 * Dresses the common preview tool bar in the library's look and places its three controls. The
 * constructor sets the styles that last, while buildTypeMenu() styles each type menu the base
 * class builds. showEvent() loads the arrow picture and works out where arrow and text go on the
 * type button, so the button's width from setMode() has to be set before the bar is shown.
 */
#include "library/views/QGMPreviewTool.h"

#include "editor/common/EditorSkins.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMMenu.h"

namespace {

void useLibraryIndicators(QGMMenu *menu)
{
    if (menu)
        menu->setCheckImageFiles(appFilePath(QStringLiteral("/image/library/btn_check.png")),
                                 appFilePath(QStringLiteral("/image/library/btn_uncheck.png")));
}

} // namespace

QGMPreviewTool::QGMPreviewTool(QWidget *parent) : QGMTMPreviewTool(parent)
{
    initMenuStyle(listStyleMenu());
    useLibraryIndicators(listStyleMenu());
    initTahomaFont(typeButton(), 12);
    const QColor text(240, 240, 240);
    typeButton()->setTextColors(text, text, text, text);
    // The skin helper also gives the box its own fixed size; the bar keeps its width and makes it 22 px high.
    QGMLineEdit *search = searchEdit();
    const int width = search->width();
    initSearchEditStyle(search);
    search->setFixedSize(width, 22);
}

void QGMPreviewTool::setMode(int mode)
{
    m_mode = mode;
    if (mode == 1) {
        typeButton()->setFixedWidth(110);
        setSearchWidth(120);
    }
    updateGeometry();
    update();
}

QGMMenu *QGMPreviewTool::buildTypeMenu(QGMTMTagList &types)
{
    QGMMenu *menu = QGMTMPreviewTool::buildTypeMenu(types);
    if (!menu)
        return menu;
    initTahomaFont(menu, 12);
    initMenuStyle(menu);
    useLibraryIndicators(menu);
    return menu;
}

void QGMPreviewTool::updateDrawLayout()
{
    QGMTMPreviewTool::updateDrawLayout();
    const int w = width();
    const int h = height();
    QGMBaseButton *type = typeButton();
    QGMBaseButton *style = listStyleButton();
    QGMLineEdit *search = searchEdit();
    type->move(16, (h - type->height()) / 2);
    // The style button moves before the search box, whose place is taken from the button's new x.
    style->move(w - style->width() - 16, (h - style->height()) / 2);
    search->move(style->x() - search->width() - 16, (h - search->height()) / 2);
}

void QGMPreviewTool::showEvent(QShowEvent *event)
{
    QGMTMPreviewTool::showEvent(event);
    const QImage arrow(appFilePath(QStringLiteral("/image/common/btn_arrow.png")));
    if (arrow.isNull())
        return;
    QGMBaseButton *type = typeButton();
    type->setIconImage(arrow);
    type->setIconMultiState(true);
    if (m_mode != 1)
        return;
    const int bw = type->width();
    const int bh = type->height();
    const int iw = arrow.width();
    const int ih = arrow.height();
    // A quarter of the picture's width is reckoned as the visible arrow. With a 110 px button and
    // a 64 x 16 picture, x is 110 - 16 - 6 = 88, and the text below ends at 87, just before the
    // arrow.
    const int x = bw - iw / 4 - 6;
    const int y = (bh - ih) / 2;
    type->setIconRect(x, y, x + iw - 1, y + ih - 1);
    type->setTextRect(6, 0, 6 + (bw - iw / 4 - 12) - 1, bh - 1);
}
