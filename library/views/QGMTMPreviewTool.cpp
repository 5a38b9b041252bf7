/*
 * Runs a tool bar with a type filter menu, a list-style menu and a search box, and reports the
 * user's choices through signals of the base class. setManager() rebuilds the type menu from the
 * manager's tag list, and the actions carry pointers to the manager's entries, so those entries
 * must outlive the menu. m_typeActions is one flat list over the menu and its submenus, which lets
 * a single loop keep the check marks exclusive. List styles are the numbers 0 to 3, used alike as
 * positions in the image table, the texts and the actions.
 */
#include "library/views/QGMTMPreviewTool.h"

#include "editor/common/EditorSkins.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMMenu.h"

#include <QAction>
#include <QCursor>
#include <QImage>

namespace {

const char *const styleImages[] = {"/image/library/btn_list_large.png", "/image/library/btn_list_middle.png",
                                   "/image/library/btn_list_small.png", "/image/library/btn_list_list.png"};

// Gives null for a null action and for one whose data holds no entry pointer, so callers can test
// the result alone.
const QGMTMTagEntry *typeOf(const QAction *action)
{
    return action ? action->data().value<const QGMTMTagEntry *>() : nullptr;
}

// Menu texts take "&" as a mnemonic mark: a name's own ampersand is doubled to show once.
QString menuText(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

QGMTMPreviewTool::QGMTMPreviewTool(QWidget *parent) : QGMTMBasePreviewTool(parent)
{
    m_typeButton = new QGMBaseButton(this);
    m_typeButton->setStateImageFile(appFilePath(QStringLiteral("/image/library/btn_datastyle.png")), 0);
    m_typeButton->setFixedWidth(130);
    m_typeButton->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);
    // Light text on the dark drop-down face, as the other drop-downs have it.
    m_typeButton->setTextColors(EditorSkin::text, EditorSkin::text, EditorSkin::text, EditorSkin::disabledText);
    initTahomaFont(m_typeButton, 13);
    m_typeMenu = new QGMMenu(this);
    initMenuStyle(m_typeMenu);
    connect(m_typeButton, &QPushButton::clicked, this, &QGMTMPreviewTool::onType);
    connect(m_typeMenu, &QMenu::triggered, this, qOverload<QAction *>(&QGMTMPreviewTool::onTypeTriggered));

    m_listStyleButton = new QGMBaseButton(this);
    m_listStyleMenu = new QGMMenu(this);
    initMenuStyle(m_listStyleMenu);
    m_listStyleMenu->setCheckImageFiles(appFilePath(QStringLiteral("/image/library/btn_check.png")),
                                        appFilePath(QStringLiteral("/image/library/btn_uncheck.png")));
    // The order of these actions defines the style numbers: setListStyle() checks by position and
    // onListStyleTriggered() reads the position back.
    for (int i = 0; i < 4; ++i) {
        QAction *action = m_listStyleMenu->addAction(QString());
        action->setCheckable(true);
        m_listStyleActions.append(action);
    }
    connect(m_listStyleButton, &QPushButton::clicked, this, &QGMTMPreviewTool::onListStyle);
    connect(m_listStyleMenu, &QMenu::triggered, this, &QGMTMPreviewTool::onListStyleTriggered);

    m_searchEdit = new QGMLineEdit(this);
    initSearchEditStyle(m_searchEdit);
    m_searchEdit->setTextMargins(22, 0, 5, 0);
    initTahomaFont(m_searchEdit, 13);
    initTextColor(m_searchEdit, QPalette::Text, QColor(240, 240, 240));
    m_searchEdit->setPlaceholderStyle(QColor(68, 64, 68), true);
    // The size limits are opened first so that no earlier limit stops the resize. The fixed width
    // then replaces the 175, while the height of 18 remains.
    m_searchEdit->setMinimumSize(0, 0);
    m_searchEdit->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_searchEdit->resize(175, 18);
    m_searchEdit->setFixedWidth(140);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &QGMTMBasePreviewTool::emitSearchString);

    m_typeButton->hide();
    // These two calls come last because they use the four style actions, the style button and the
    // search box made above.
    retranslate();
    setListStyle(0);
}

QString QGMTMPreviewTool::listStyleImage(int style)
{
    // The range check protects the array access: style -1 or 4 gives the first picture.
    return appFilePath(QLatin1String(styleImages[(style >= 0 && style < 4) ? style : 0]));
}

void QGMTMPreviewTool::setSearchWidth(int width)
{
    if (m_searchEdit)
        m_searchEdit->setFixedWidth(width);
}

void QGMTMPreviewTool::retranslate()
{
    m_searchEdit->setPlaceholder(tr("Search"));
    m_searchEdit->setPlaceholderText(tr("Search"));
    const QStringList texts{tr("Large Thumbnail View"), tr("Middle Thumbnail View"), tr("Small Thumbnail View"),
                            tr("List View")};
    for (int i = 0; i < 4; ++i)
        m_listStyleActions.at(i)->setText(texts.at(i));
}

void QGMTMPreviewTool::setListStyle(int style)
{
    QGMTMBasePreviewTool::setListStyle(style);
    for (int i = 0; i < m_listStyleActions.size(); ++i)
        m_listStyleActions.at(i)->setChecked(i == style);
    m_listStyleImage = listStyleImage(style);
    m_listStyleButton->setStateImageFile(m_listStyleImage, 0);
    m_listStyleButton->update();
}

void QGMTMPreviewTool::setTypeHidden(bool hidden)
{
    m_typeButton->setHidden(hidden);
}

void QGMTMPreviewTool::clearTypeMenu()
{
    // The built actions belong to the menu and die with it, so the list of pointers to them is
    // emptied first.
    m_typeActions.clear();
    if (m_typeMenu) {
        delete m_typeMenu;
        m_typeMenu = nullptr;
    }
}

namespace {

// Types without items and the "OtherTag" groups take no place in the menu.
bool shownType(const QGMTMTagEntry &type)
{
    return type.count > 0 && !type.name.contains(QLatin1String("OtherTag"));
}

// Counts with the same test that buildMenu() uses to skip entries, so the result equals the number
// of actions at the menu's top level. Children are not counted.
int shownTypeCount(const QGMTMTagList &types)
{
    int count = 0;
    for (const auto &type : types)
        count += shownType(*type) ? 1 : 0;
    return count;
}

} // namespace

void QGMTMPreviewTool::setManager(QGMTMBaseManager *manager)
{
    QGMTMBasePreviewTool::setManager(manager);
    const int types = manager ? shownTypeCount(manager->tagList()) : 0;
    // One shown type offers no choice, so the menu is built from two upward and the button is
    // hidden below that.
    if (types > 1) {
        clearTypeMenu();
        m_typeMenu = buildTypeMenu(manager->tagList());
        const QGMTMTagEntry *current = manager->currentTag();
        bool known = false;
        for (QAction *action : m_typeActions)
            known = known || typeOf(action) == current;
        // The manager's current entry may have no action, for example because its count is 0 and
        // it was skipped. The button then shows the manager's entry for all types.
        if (!known)
            current = &manager->allEntry();
        m_typeButton->setText(current->displayText);
        m_typeButton->setToolTip(current->displayText);
        // setChecked() does not emit triggered, so this marks the current type without announcing
        // a filter change.
        for (QAction *action : m_typeActions)
            action->setChecked(typeOf(action) == current);
    }
    m_typeButton->setHidden(types < 2);
}

QGMMenu *QGMTMPreviewTool::buildTypeMenu(QGMTMTagList &types)
{
    return buildMenu(types, this);
}

QGMMenu *QGMTMPreviewTool::buildMenu(QGMTMTagList &types, QWidget *parent)
{
    auto *menu = new QGMMenu(parent);
    initMenuStyle(menu);
    // Neighbour swaps only when the later number is smaller: equal numbers keep the manager's order.
    for (int pass = 0; pass + 1 < types.size(); ++pass)
        for (int i = 0; i + 1 < types.size() - pass; ++i)
            if (types.at(i + 1)->sortNumber < types.at(i)->sortNumber)
                types.swapItemsAt(i, i + 1);
    for (const auto &type : types) {
        if (!shownType(*type))
            continue;
        auto *action = new QAction(menuText(type->displayText), menu);
        action->setCheckable(true);
        // The pointer is to the entry, not to its place in the list, so a later sort of the list
        // does not invalidate it.
        action->setData(QVariant::fromValue<const QGMTMTagEntry *>(type.get()));
        // The submenu is a child of this menu, so deleting the top menu in clearTypeMenu() removes
        // the deeper levels with it.
        if (!type->children.isEmpty())
            action->setMenu(buildMenu(type->children, menu));
        // The actions are connected one by one, so submenus at any depth report their choices
        // without a connection of the menu itself.
        connect(action, &QAction::triggered, this, qOverload<>(&QGMTMPreviewTool::onTypeTriggered));
        m_typeActions.append(action);
        menu->addAction(action);
    }
    return menu;
}

void QGMTMPreviewTool::onTypeTriggered()
{
    onTypeTriggered(qobject_cast<QAction *>(sender()));
}

void QGMTMPreviewTool::onTypeTriggered(QAction *action)
{
    const QGMTMTagEntry *type = typeOf(action);
    if (!type || !m_typeActions.contains(action))
        return;
    // A click toggles a checkable action, even the current one. Setting the marks again leaves
    // exactly the chosen action checked.
    for (QAction *other : m_typeActions)
        other->setChecked(other == action);
    m_typeButton->setText(type->displayText);
    m_typeButton->setToolTip(type->displayText);
    emit emitFilterTypeChanged(type);
}

void QGMTMPreviewTool::onType()
{
    if (m_typeMenu)
        m_typeMenu->popup(m_typeButton->mapToGlobal(QPoint(0, m_typeButton->height() + 1)));
    setCursor(Qt::ArrowCursor);
}

void QGMTMPreviewTool::onListStyle()
{
    m_listStyleMenu->popup(QCursor::pos());
}

void QGMTMPreviewTool::onListStyleTriggered(QAction *action)
{
    const int style = m_listStyleActions.indexOf(action);
    // As with the types, the click may have just unchecked the current style; the loop restores
    // its mark and clears the others.
    for (QAction *other : m_listStyleActions)
        other->setChecked(other == action);
    m_listStyleImage = listStyleImage(style);
    m_listStyleButton->setStateImageFile(m_listStyleImage, 0);
    emit emitListStyleChanged(QGMTMBasePreviewTool::ListStyle(style));
}

void QGMTMPreviewTool::showEvent(QShowEvent *event)
{
    QGMTMBasePreviewTool::showEvent(event);
    const QImage arrow(appFilePath(QStringLiteral("/image/common/btn_arrow.png")));
    const int W = m_typeButton->width();
    const int H = m_typeButton->height();
    if (!arrow.isNull()) {
        m_typeButton->setIconImage(arrow);
        m_typeButton->setIconMultiState(true);
        const int w = arrow.width();
        const int h = arrow.height();
        // The arrow's place allows for a quarter of the picture's width. With a button 130 wide
        // and a picture 40 wide, the icon starts at x 116 and the text runs from 6 to 113, so the
        // two do not touch.
        m_typeButton->setIconRect(W - w / 4 - 4, (H - h) / 2, W - w / 4 - 4 + w - 1, (H - h) / 2 + h - 1);
        m_typeButton->setTextRect(6, 0, 6 + (W - w / 4 - 12) - 1, H - 1);
    } else {
        // Without an arrow the text gets the full width less 6 px on both sides: 6 to 123 on a
        // button 130 wide.
        m_typeButton->setTextRect(6, 0, W - 7, H - 1);
    }
}

void QGMTMPreviewTool::updateDrawLayout()
{
    QGMTMBasePreviewTool::updateDrawLayout();
    const int W = width();
    const int H = height();
    m_typeButton->move(10, (H - m_typeButton->height()) / 2);
    m_listStyleButton->move(W - m_listStyleButton->width() - 10, (H - m_listStyleButton->height()) / 2);
    // The search box is placed from the style button's x, so that button must be moved first. At a
    // width of 600 with a 30 px style button, the button goes to 560 and a 140 px box to 410.
    m_searchEdit->move(m_listStyleButton->x() - 10 - m_searchEdit->width(), (H - m_searchEdit->height()) / 2);
}
