// Picks an entry of a combo box in its open list with the mouse, as the operator does: unlike a
// key on the closed box, this counts as a choice also for the entry already shown.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QtTest>

inline void ChooseInList(QComboBox* Box, const QString& Text)
{
    const int Target = Box->findText(Text);
    QVERIFY2(Target >= 0, qPrintable(Text));
    Box->showPopup();
    QAbstractItemView* List = Box->view();
    QTRY_VERIFY(List->isVisible());
    const QPoint At = List->visualRect(List->model()->index(Target, Box->modelColumn())).center();
    QTest::mouseMove(List->viewport(), At);
    QTest::mouseClick(List->viewport(), Qt::LeftButton, Qt::NoModifier, At);
    QTRY_VERIFY(!List->isVisible());
    QCOMPARE(Box->currentText(), Text);
    // Choosing leaves the window open.
    QVERIFY(Box->window()->isVisible());
}
