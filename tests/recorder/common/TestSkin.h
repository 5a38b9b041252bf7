#pragma once

// Draws the recorder's skin images into a folder for tests: four-state strips for buttons and boxes, plain
// frames for edits and dialogs, so that a styled control shows known colours.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

namespace testskin {

// A strip of `states` frames of w x h, frame i filled with colour i, each with a 1 px lighter border.
inline bool writeStrip(const QString &path, int w, int h, const QList<QColor> &states)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(w * states.size(), h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int i = 0; i < states.size(); ++i) {
        painter.fillRect(QRect(i * w, 0, w, h), states[i].lighter(160));
        painter.fillRect(QRect(i * w + 1, 1, w - 2, h - 2), states[i]);
    }
    painter.end();
    return image.save(path);
}

// The face colour of every strip's normal state, by file.
inline QColor normalColor(const QString &relative)
{
    const uint hash = qHash(relative);
    return QColor::fromHsv(int(hash % 360), 160, 140);
}

// Writes every image the style helpers name below folder (the recorder's resource folder).
inline bool writeRecorderSkin(const QString &folder)
{
    const auto strip = [&](const char *relative, int w, int h, int states) {
        QList<QColor> colors;
        const QColor base = normalColor(QLatin1String(relative));
        for (int i = 0; i < states; ++i)
            colors << (i == 3 ? QColor(80, 80, 80) : base.lighter(100 + 25 * i));
        return writeStrip(folder + QLatin1String(relative), w, h, colors);
    };
    bool ok = true;
    for (const char *button : {"/image/common/btn_common.png", "/image/common/btn_common1.png",
                               "/image/common/btn_common_color.png", "/image/common/btn_reset_all.png",
                               "/image/cmb_main.png", "/image/SettingDlg/btn_scrolltab.png",
                               "/image/common/cmb_common.png", "/image/common/cmb_common1.png",
                               "/image/btn_close.png", "/image/cmb_add.png"})
        ok = strip(button, 40, 24, 4) && ok;
    for (const char *arrow : {"/image/common/btn_arrow.png", "/image/common/spinbox_arrow_up.png",
                              "/image/common/spinbox_arrow_down.png"})
        ok = strip(arrow, 10, 6, 4) && ok;
    for (const char *box : {"/image/common/Edit_selections_no.png", "/image/common/Edit_selections_yes.png",
                            "/image/common/btn_check_off.png", "/image/common/btn_check_on.png"})
        ok = strip(box, 14, 14, 1) && ok;
    // The small check box images hold an enabled and a disabled frame.
    for (const char *box : {"/image/common/btn_check_off_1.png", "/image/common/btn_check_on_1.png"})
        ok = strip(box, 12, 12, 2) && ok;
    for (const char *plain : {"/image/common/edit.png", "/image/common/edit1.png", "/image/common/edit2.png",
                              "/image/edit_main.png", "/image/common/search.png", "/image/common/search_ico.png",
                              "/image/common/slider_bottom.png", "/image/common/slider_top.png",
                              "/image/slider_top.png", "/image/slider_top_dis.png", "/image/common/dlg_logo.png"})
        ok = strip(plain, 30, 20, 1) && ok;
    ok = strip("/image/common/slider_btn.png", 12, 12, 4) && ok;
    for (const char *dialog : {"/image/common/bg_1.png", "/image/common/bg_4.png", "/image/common/bg_5.png",
                               "/image/history_dlg/bg_history.png"})
        ok = strip(dialog, 345, 150, 1) && ok;
    return ok;
}

} // namespace testskin
