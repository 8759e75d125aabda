#include "widgets/AppSetup.h"

#include "widgets/ScreenFit.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QSvgRenderer>
#include <QTranslator>

namespace {

// The standard dialogs (file chooser, print preview, buttons) speak the program's language.
void useChineseDialogs(QApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

void useChineseFont(QApplication& app)
{
    const QString family = QStringLiteral("WenQuanYi Micro Hei");
    if (QFontDatabase::families().contains(family)) {
        QFont f(family);
        f.setPointSize(10);
        app.setFont(f);
    }
}

// Alt alone reaches the menu bar, whatever the platform's style says.
class MenuKeysStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

QIcon programIcon()
{
    // The drawing lives in a static library: its resource is pulled in by name.
    Q_INIT_RESOURCE(resources);
    // Drawn here rather than through the image plugins, which a trimmed Qt may lack.
    QSvgRenderer drawing(QStringLiteral(":/tandrel.svg"));
    QIcon icon;
    if (!drawing.isValid())
        return icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        drawing.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void setUpApplication(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("Tandrel"));
    QApplication::setOrganizationName(QStringLiteral("Tandrel"));
    QApplication::setApplicationVersion(QStringLiteral("3.51"));
    QApplication::setStyle(new MenuKeysStyle);
    useChineseFont(app);
    useChineseDialogs(app);
    ScreenFit::install(app);
    // Ties the windows to the menu entry, whose icon the desktop then shows for them.
    QGuiApplication::setDesktopFileName(QStringLiteral("cn.tandrel.Tandrel"));
    QApplication::setWindowIcon(programIcon());
}
