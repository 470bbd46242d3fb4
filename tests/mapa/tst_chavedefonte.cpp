/*
 * Checks that ChaveDeFonte::de returns the key of the font passed in the current call, with
 * QFont::key() as the reference, for an identical font and for fonts that differ from the base in
 * one property.
 */
#include <QFont>
#include <QtTest>

#include "mapa/chavedefonte.h"

using namespace zarn;

class TstChaveDeFonte : public QObject {
    Q_OBJECT
private slots:
    void segueAFonte_data();
    void segueAFonte();
};

void TstChaveDeFonte::segueAFonte_data()
{
    QTest::addColumn<QFont>("outra");
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPixelSize(11);
    QTest::newRow("a mesma") << base;
    QFont f = base;
    f.setPixelSize(13);
    QTest::newRow("outro tamanho") << f;
    // Starting again from base keeps the rows independent: this font has weight DemiBold but size
    // 11, not 13.
    f = base;
    f.setWeight(QFont::DemiBold);
    QTest::newRow("outro peso") << f;
    f = base;
    f.setFamily(QStringLiteral("DejaVu Serif"));
    QTest::newRow("outra família") << f;
    f = base;
    f.setItalic(true);
    QTest::newRow("itálico") << f;
    f = base;
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    QTest::newRow("espaçamento") << f;
}

// A chave guardada é sempre a da fonte pedida agora, indo e voltando entre
// duas fontes.
void TstChaveDeFonte::segueAFonte()
{
    QFETCH(QFont, outra);
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPixelSize(11);
    ChaveDeFonte chave;
    // The second pass asks for base right after outra, covering the way back.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(chave.de(base), base.key());
        QCOMPARE(chave.de(outra), outra.key());
    }
}

QTEST_MAIN(TstChaveDeFonte)
#include "tst_chavedefonte.moc"
