/*
 * Drives LoginDialog as a user would, through child widgets found by object name: Text1 for the
 * name, Text2 for the password, Command1 to confirm and Command2 to cancel. Each dialog is built
 * from a TempShop's database, session, data folder and prompter; the prompter records every
 * message box instead of showing it. The dialog reports how it ends through the loggedIn and
 * quitRequested signals, which the tests watch with QSignalSpy. The cases cover the fixed texts,
 * Enter moving focus from name to password to the confirm button, clearing the password on a mouse
 * press, the three-failure quit, a success after two failures, and cancel.
 */
#include "TempShop.h"

#include "users/ui/LoginDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class LoginDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void texts();
    void enterInNameClearsPasswordAndMovesOn();
    void mousePressClearsPassword();
    void threeFailuresShowBothMessagesAndQuit();
    void successAfterTwoFailures();
    void cancelQuits();
};

void LoginDialogTest::texts()
{
    TempShop shop;
    QVERIFY(shop.ok());
    LoginDialog dlg({shop.db, shop.session, *shop.folder, shop.prompter});
    QCOMPARE(dlg.objectName(), QString("zhuce"));
    QCOMPARE(dlg.windowTitle(), QString("系统登录"));
    QStringList labels;
    for (auto* l : dlg.findChildren<QLabel*>())
        labels << l->text();
    // Label texts must match exactly, blanks included. The last one is the default-account hint,
    // present because a fresh shop still has admin's initial password.
    for (const char* t : {"系 统 登 录", "用户姓名：", "密  码：", "初始化", "默认  用户名：admin   密码：888888"})
        QVERIFY2(labels.contains(QString::fromUtf8(t)), t);
    QCOMPARE(dlg.findChild<QPushButton*>("Command1")->text(), QString("确 认"));
    QCOMPARE(dlg.findChild<QPushButton*>("Command2")->text(), QString("取 消"));
    QCOMPARE(dlg.findChild<QLineEdit*>("Text2")->echoMode(), QLineEdit::Password);
}

void LoginDialogTest::enterInNameClearsPasswordAndMovesOn()
{
    TempShop shop;
    LoginDialog dlg({shop.db, shop.session, *shop.folder, shop.prompter});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto* name = dlg.findChild<QLineEdit*>("Text1");
    auto* password = dlg.findChild<QLineEdit*>("Text2");
    // A password is set before typing the name so the test can see that Enter in the name box
    // clears it.
    password->setText("typed before");
    name->setFocus();
    QTest::keyClicks(name, "admin");
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(password->text(), QString());
    QVERIFY(password->hasFocus());
    QTest::keyClicks(password, "888888");
    QTest::keyClick(password, Qt::Key_Return);
    // Enter in the password box moves focus on to Command1 and leaves the typed password in place.
    QVERIFY(dlg.findChild<QPushButton*>("Command1")->hasFocus());
    QCOMPARE(password->text(), QString("888888"));
}

void LoginDialogTest::mousePressClearsPassword()
{
    TempShop shop;
    LoginDialog dlg({shop.db, shop.session, *shop.folder, shop.prompter});
    dlg.show();
    auto* password = dlg.findChild<QLineEdit*>("Text2");
    password->setText("secret");
    // A press in the password box empties it, so a retyped password never runs on from an old one.
    QTest::mousePress(password, Qt::LeftButton);
    QCOMPARE(password->text(), QString());
}

void LoginDialogTest::threeFailuresShowBothMessagesAndQuit()
{
    TempShop shop;
    LoginDialog dlg({shop.db, shop.session, *shop.folder, shop.prompter});
    // The spy is attached before show, so no quitRequested emission can be missed.
    QSignalSpy quit(&dlg, &LoginDialog::quitRequested);
    dlg.show();
    dlg.findChild<QLineEdit*>("Text1")->setText("admin");
    auto* password = dlg.findChild<QLineEdit*>("Text2");
    auto* ok = dlg.findChild<QPushButton*>("Command1");
    for (int i = 0; i < 2; ++i) {
        password->setText("bad");
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(quit.count(), 0);
        QCOMPARE(password->text(), QString("bad")); // both boxes kept for another try
    }
    // The third click, with the password still "bad", is the failure that ends the program.
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(quit.count(), 1);
    // Each failure records the failure text, and the third adds the closing notice, so there are
    // four entries in all, each a warning with the exclamation icon.
    QCOMPARE(shop.prompter.texts(), (QStringList{"用户姓名或密码错误！登录失败！！", "用户姓名或密码错误！登录失败！！",
                                                 "用户姓名或密码错误！登录失败！！", "你已经三次登录错误，系统将关闭！！"}));
    for (const auto& e : shop.prompter.entries) {
        QCOMPARE(e.title, QString("警告"));
        QVERIFY(e.icon == Prompter::Icon::Exclamation);
    }
    // The dialog hides itself after asking to quit.
    QVERIFY(!dlg.isVisible());
}

void LoginDialogTest::successAfterTwoFailures()
{
    TempShop shop;
    LoginDialog dlg({shop.db, shop.session, *shop.folder, shop.prompter});
    QSignalSpy in(&dlg, &LoginDialog::loggedIn);
    dlg.show();
    // The blanks around admin are expected to be trimmed before the check, since the session ends
    // up holding plain "admin".
    dlg.findChild<QLineEdit*>("Text1")->setText("  admin ");
    auto* password = dlg.findChild<QLineEdit*>("Text2");
    auto* ok = dlg.findChild<QPushButton*>("Command1");
    password->setText("1");
    QTest::mouseClick(ok, Qt::LeftButton);
    password->setText("2");
    QTest::mouseClick(ok, Qt::LeftButton);
    password->setText("888888");
    QTest::mouseClick(ok, Qt::LeftButton);
    // Two failures do not stop the dialog: the third try with the right password emits loggedIn
    // once.
    QCOMPARE(in.count(), 1);
    QCOMPARE(shop.session.CurrentUser, QString("admin"));
    // The key is the name, the 88 prefix and then the stored hash, which begins with "$argon2id$".
    QVERIFY(shop.session.CurrentUserKey.startsWith("admin88$argon2id$"));
}

void LoginDialogTest::cancelQuits()
{
    TempShop shop;
    LoginDialog dlg({shop.db, shop.session, *shop.folder, shop.prompter});
    QSignalSpy quit(&dlg, &LoginDialog::quitRequested);
    dlg.show();
    QTest::mouseClick(dlg.findChild<QPushButton*>("Command2"), Qt::LeftButton);
    QCOMPARE(quit.count(), 1);
    // Cancel quits without any message box.
    QVERIFY(shop.prompter.entries.isEmpty());
}

QTEST_MAIN(LoginDialogTest)
#include "tst_logindialog.moc"
