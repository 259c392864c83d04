// Qt's own texts in the program's language: the buttons of a real box, a real file dialog and the
// context menu of an edit field speak German once the translations are in force, and English without.
#include "TestRegistry.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Collects the captions of the visible buttons with their "&" mnemonics kept. Sorting makes the
// result independent of the order in which findChildren meets the buttons; since "&" sorts before
// letters, "&Nein" comes ahead of "Abbrechen".
QStringList ButtonTexts(QWidget* dialog) {
    QStringList texts;
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->isVisible() && !button->text().isEmpty())
            texts << button->text();
    texts.sort();
    return texts;
}

// Keeps the menu's own order. An action text such as "&Copy", a tab and the shortcut is cut at the
// tab, leaving "&Copy".
QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section('\t', 0, 0); // without the shortcut
    return texts;
}

// Runs `look` on the modal dialog once it is up, then ends it with `finish`.
void WhenModalIsUp(std::function<void(QWidget*)> look) {
    // The timer fires only when an event loop runs, and here that is the loop of the modal dialog.
    // So this must be called before the blocking call that opens the dialog, and `look` must close
    // the dialog itself or that call does not return. `look` is copied into the lambda because
    // this function has ended by then.
    QTimer::singleShot(0, [look] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        look(QApplication::activeModalWidget());
    });
}

} // namespace

class GermanTexts : public QObject {
    Q_OBJECT

private slots:
    void boxButtonsAndTheirAnswers() {
        // The translations are in force only while this object lives, so it comes before the
        // dialog is opened.
        platform::TGermanTranslations german;
        QVERIFY(german.Loaded());
        platform::TQtDialogs dialogs;
        QStringList seen;
        // Reads the captions first and clicks afterwards, as the click ends the box. Capturing
        // `seen` by reference works because MessageDlg returns only after the box is closed.
        WhenModalIsUp([&seen](QWidget* box) {
            seen = ButtonTexts(box);
            for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
                if (button->text() == "&Nein")
                    button->click();
        });
        const platform::TModalResult answer =
            dialogs.MessageDlg("MP3_DATABASE_FILENAME", "Frage", platform::TMsgDlgType::mtCustom,
                               platform::mbYes | platform::mbNo | platform::mbCancel);
        QCOMPARE(seen, (QStringList{"&Ja", "&Nein", "Abbrechen"}));
        // The click on the translated button still comes back as the neutral result code, so
        // callers need not know the language.
        QCOMPARE(answer, platform::TModalResult::mrNo);
    }

    void fileDialog() {
        platform::TGermanTranslations german;
        platform::TQtDialogs dialogs;
        QString title;
        QStringList buttons;
        QStringList labels;
        // Everything is copied into the locals while the dialog is open; the checks run after it
        // has closed. The cast doubles as a check that the dialog is Qt's own widget, whose child
        // buttons and labels can be read.
        WhenModalIsUp([&](QWidget* dialog) {
            QVERIFY(qobject_cast<QFileDialog*>(dialog) != nullptr);
            title = dialog->windowTitle();
            buttons = ButtonTexts(dialog);
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (label->isVisible())
                    labels << label->text();
            // Rejecting counts as cancelling, which the caller sees as an empty optional.
            static_cast<QFileDialog*>(dialog)->reject();
        });
        const auto chosen =
            dialogs.OpenFileName(QDir::tempPath().toStdString(), "Taktolino BPM Liste|*.tkd|all Files|*.*");
        QVERIFY(!chosen.has_value());
        QCOMPARE(title, QString("Öffnen"));
        QVERIFY2(buttons.contains("Abbrechen"), qPrintable(buttons.join(", ")));
        // Either position of the mnemonic is accepted, here and for the file name label.
        QVERIFY2(buttons.contains("Ö&ffnen") || buttons.contains("&Öffnen"), qPrintable(buttons.join(", ")));
        QVERIFY2(labels.contains("&Dateiname:") || labels.contains("Datei&name:"),
                 qPrintable(labels.join(", ")));
    }

    void editFieldMenuGermanWithTheTranslationsAndEnglishWithout() {
        QLineEdit edit("Text");
        {
            // The inner block limits the life of the translations. The menu is declared after them
            // and so is destroyed first.
            platform::TGermanTranslations german;
            std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
            const QStringList texts = MenuTexts(menu.get());
            QVERIFY2(texts.contains("&Kopieren") && texts.contains("Alles auswählen"),
                     qPrintable(texts.join(", ")));
        }
        // The same edit field gets a new menu, because the texts are fetched when a menu is built.
        // The caller owns the menu, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        const QStringList texts = MenuTexts(menu.get());
        QVERIFY2(texts.contains("&Copy"), qPrintable(texts.join(", ")));
    }
};

REGISTER_WIDGET_TEST(GermanTexts);

#include "test_german_texts.moc"
