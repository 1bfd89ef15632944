#include "app/UserDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace zarvum;

Q_DECLARE_METATYPE(zarvum::UserDialogs::Answer)

namespace {

// What the user saw in a message box, and the button they pressed.
struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
};

// Answers the next modal message box by pressing the button with the caption
// given (an empty caption presses Escape) and records what the box showed.
SeenBox answerNextBox(const QString& press, const std::function<void()>& open)
{
    SeenBox seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        seen.title = box->windowTitle();
        seen.text = box->text();
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            seen.buttons << b->text();
            if (b->text() == press)
                chosen = b;
        }
        if (chosen)
            chosen->click();
        else if (press == QLatin1String("<enter>"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (press == QLatin1String("<close>"))
            box->close();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
    poll.start();
    open();
    return seen;
}

} // namespace

// The program's own message boxes: titled, their buttons in Russian, and the
// answer read from the button pressed.
class TstUserDialogs : public QObject {
    Q_OBJECT
private slots:
    void questionsAreAnsweredByTheButtonPressed_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << "Да" << true;
        QTest::newRow("no") << "Нет" << false;
        // A question that stops or clears something is never answered Yes by
        // a key pressed in a hurry.
        QTest::newRow("enter takes the default") << "<enter>" << false;
        QTest::newRow("escape") << "" << false;
    }
    void questionsAreAnsweredByTheButtonPressed()
    {
        QFETCH(QString, press);
        QFETCH(bool, answer);
        MessageBoxDialogs dialogs;
        bool result = !answer;
        const SeenBox seen = answerNextBox(press, [&] {
            result = dialogs.ask(QStringLiteral("Очистить загруженную базу данных HTTP?"));
        });
        QCOMPARE(result, answer);
        QCOMPARE(seen.title, QStringLiteral("Zarvum"));
        QCOMPARE(seen.text, QStringLiteral("Очистить загруженную базу данных HTTP?"));
        QStringList buttons = seen.buttons;
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Да", "Нет"}));
    }

    // The resume question: Enter takes the default Yes; Esc and the close
    // button cancel instead of meaning No (which would read the whole file).
    void resumeQuestionHasACancel_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<UserDialogs::Answer>("answer");
        QTest::newRow("yes") << "Да" << UserDialogs::Answer::Yes;
        QTest::newRow("no") << "Нет" << UserDialogs::Answer::No;
        QTest::newRow("cancel") << "Отмена" << UserDialogs::Answer::Cancel;
        QTest::newRow("enter") << "<enter>" << UserDialogs::Answer::Yes;
        QTest::newRow("escape") << "" << UserDialogs::Answer::Cancel;
        QTest::newRow("close button") << "<close>" << UserDialogs::Answer::Cancel;
    }
    void resumeQuestionHasACancel()
    {
        QFETCH(QString, press);
        QFETCH(UserDialogs::Answer, answer);
        MessageBoxDialogs dialogs;
        UserDialogs::Answer result = UserDialogs::Answer::No;
        const QString question = QStringLiteral("Выполнить докачку соответственно выбранному типу?");
        const SeenBox seen = answerNextBox(press, [&] { result = dialogs.askYesNoCancel(question); });
        QCOMPARE(result, answer);
        QCOMPARE(seen.text, question);
        QCOMPARE(seen.buttons.size(), 3);
        QVERIFY(seen.buttons.contains("Отмена"));
    }

    void messagesHaveATitleAndOneButton_data()
    {
        QTest::addColumn<bool>("error");
        QTest::newRow("error") << true;
        QTest::newRow("information") << false;
    }
    void messagesHaveATitleAndOneButton()
    {
        QFETCH(bool, error);
        MessageBoxDialogs dialogs;
        const QString message = QStringLiteral("Загружено строк: 3, пропущено: 0");
        const SeenBox seen = answerNextBox(QStringLiteral("OK"), [&] {
            if (error)
                dialogs.error(message);
            else
                dialogs.info(message);
        });
        QCOMPARE(seen.title, QStringLiteral("Zarvum"));
        QCOMPARE(seen.text, message);
        QCOMPARE(seen.buttons, QStringList{"OK"});
    }
};

QTEST_MAIN(TstUserDialogs)
#include "tst_UserDialogs.moc"
