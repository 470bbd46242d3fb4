// O formulário genérico: valores por tipo, validação, estado de gravação,
// leitura, seções, dicas e os campos secretos com "Mostrar".
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include "cadastros/formulariogenerico.h"
#include "dialogos/ambiente.h"

using namespace zarn;
using namespace zarn::teste;

// Drives FormularioGenerico from the outside: a test describes fields as CampoForm values, the
// form builds the editors, and the test reads them, presses buttons and watches the signals.
// Saving runs the local validation, then the extra check, and only then emits confirmado and locks
// the button until mostrarErro is called. Secret fields add a side path in which "Mostrar" starts
// a fetch, revelarValor shows the result and "Ocultar" puts the earlier text back. Slots ending in
// _data feed rows to the slot of the same name, which is why CampoForm must be a Qt metatype.
// Apart from the theme, each test builds its own form.
Q_DECLARE_METATYPE(zarn::CampoForm)

namespace {

const QString CREDENCIAL = QStringLiteral("/app/credencial_ver.php");

// O que o editor mostra, como o operador leria.
QString mostrado(QWidget* e)
{
    // A password editor is also a QLineEdit, and text() gives its real content even while the
    // screen shows dots.
    if (auto* l = qobject_cast<QLineEdit*>(e))
        return l->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(e))
        return p->toPlainText();
    // Reads text() and not value(), so the special "— não informado" is seen as such instead of as
    // a number.
    if (auto* s = qobject_cast<QSpinBox*>(e))
        return s->text();
    if (auto* c = qobject_cast<QComboBox*>(e))
        return c->currentText();
    if (auto* b = qobject_cast<QCheckBox*>(e))
        return b->isChecked() ? "marcado" : "desmarcado";
    // The colour editor is a single button whose text is the colour code.
    if (auto* b = qobject_cast<QPushButton*>(e))
        return b->text();
    // A scale is a container, so its number is read from the label inside it. This has to come
    // before the palette search, which accepts any container.
    if (auto* v = e->findChild<QLabel*>("valorDaBarra"))
        return v->text();
    // In a palette the chosen sample is the pressed button, and its tooltip carries the colour.
    for (auto* b : e->findChildren<QPushButton*>())
        if (b->isChecked())
            return b->toolTip();
    // Reached by a container with no pressed sample, such as a palette without colours.
    return "?";
}

QPushButton* botao(QWidget* w, const QString& texto)
{
    return botaoComTexto<QPushButton>(w, texto);
}

QLabel* linhaDeErro(FormularioGenerico& f)
{
    // A linha de erro é o rótulo da coluna principal logo depois do rodapé.
    auto* coluna = f.layout();
    // Position is the only handle used for the error line: a widget put between it and the footer
    // would be taken for it, or give null if it is not a label. A nested layout has a null
    // widget() and is passed over.
    for (int i = 0; i < coluna->count(); ++i) {
        if (coluna->itemAt(i)->widget() == f.findChild<QLabel*>("rodapeDoFormulario"))
            return qobject_cast<QLabel*>(coluna->itemAt(i + 1)->widget());
    }
    return nullptr;
}

// Takes the field by value, so one base description can serve many rows without a value leaking
// from one row to the next.
CampoForm comValor(CampoForm c, const QJsonValue& v)
{
    c.valor = v;
    return c;
}

QJsonObject umValor(const QJsonValue& v)
{
    // The body expected for a form whose single field has the key "c". Undefined becomes an empty
    // object, which keeps "key left out" apart from "key sent as empty text".
    return v.isUndefined() ? QJsonObject{} : QJsonObject{{"c", v}};
}

}

class TesteFormularioGenerico : public QObject {
    Q_OBJECT
    Tema tema = Tema::claro();

private slots:
    void valorPorTipo_data()
    {
        QTest::addColumn<CampoForm>("campo");
        QTest::addColumn<QString>("mostra");
        QTest::addColumn<QJsonValue>("devolve"); // Undefined = chave ausente

        const CampoForm texto = CampoForm::texto("c", "C", false, 0);
        // The editor shows the text as it came, spaces included; they are trimmed only when the
        // value is collected.
        QTest::newRow("texto: texto") << comValor(texto, " abc ") << " abc " << QJsonValue("abc");
        QTest::newRow("texto: número inteiro") << comValor(texto, 12) << "12" << QJsonValue("12");
        // Numbers turn into text without a padded fraction: 12 gives "12" and 12.5 gives "12.5". A
        // boolean is not converted and leaves the field empty.
        QTest::newRow("texto: número quebrado") << comValor(texto, 12.5) << "12.5" << QJsonValue("12.5");
        QTest::newRow("texto: booleano") << comValor(texto, true) << "" << QJsonValue("");
        QTest::newRow("texto: ausente") << texto << "" << QJsonValue("");

        const CampoForm longo = CampoForm::longo("c", "C", 0);
        // Trimming touches only the ends; the line break in the middle survives.
        QTest::newRow("longo: texto") << comValor(longo, "  a\nb  ") << "  a\nb  " << QJsonValue("a\nb");
        QTest::newRow("longo: número") << comValor(longo, 7) << "7" << QJsonValue("7");
        QTest::newRow("longo: ausente") << longo << "" << QJsonValue("");

        const CampoForm inteiro = CampoForm::inteiro("c", "C", false, 0, 100);
        QTest::newRow("inteiro: número") << comValor(inteiro, 42) << "42" << QJsonValue(42);
        // A plain integer takes only a JSON number. The text "42" counts as not informed and goes
        // out as empty text, not as 0.
        QTest::newRow("inteiro: texto") << comValor(inteiro, "42") << "— não informado" << QJsonValue("");
        QTest::newRow("inteiro: ausente") << inteiro << "— não informado" << QJsonValue("");
        // A number outside the range is pulled to the nearest limit, so 500 with a maximum of 100
        // is shown and sent as 100.
        QTest::newRow("inteiro: acima do máximo") << comValor(inteiro, 500) << "100" << QJsonValue(100);

        const CampoForm obrigatorio = CampoForm::inteiro("c", "C", true, 1, 10);
        QTest::newRow("inteiro obrigatório: número") << comValor(obrigatorio, 5) << "5" << QJsonValue(5);
        // A required integer has no "not informed" state, so an unusable value lands on the
        // minimum, here 1. The next row shows that 5.5 is not rounded either.
        QTest::newRow("inteiro obrigatório: texto") << comValor(obrigatorio, "5") << "1" << QJsonValue(1);
        QTest::newRow("inteiro obrigatório: quebrado") << comValor(obrigatorio, 5.5) << "1" << QJsonValue(1);

        const CampoForm opcional = CampoForm::inteiroOpcional("c", "C", 1, 4094);
        QTest::newRow("opcional: número") << comValor(opcional, 12) << "12" << QJsonValue(12);
        // Unlike the plain integer above, the optional one also reads a number written as text,
        // and sends it back as a number.
        QTest::newRow("opcional: texto com número") << comValor(opcional, "12") << "12" << QJsonValue(12);
        QTest::newRow("opcional: texto em branco") << comValor(opcional, "  ") << "— não informado" << QJsonValue("");
        QTest::newRow("opcional: booleano") << comValor(opcional, true) << "— não informado" << QJsonValue("");
        QTest::newRow("opcional: ausente") << opcional << "— não informado" << QJsonValue("");

        const CampoForm escolha = CampoForm::escolha("c", "C", {{"Alfa", "a"}, {"Beta", "b"}}, false);
        QTest::newRow("escolha: valor") << comValor(escolha, "b") << "Beta" << QJsonValue("b");
        // Options match by exact case: "B" does not find "b" and the field falls to the empty
        // entry. The palette rows further down do ignore case.
        QTest::newRow("escolha: outra caixa") << comValor(escolha, "B") << "— nenhum —" << QJsonValue("");
        QTest::newRow("escolha: número") << comValor(escolha, 1) << "— nenhum —" << QJsonValue("");
        QTest::newRow("escolha: ausente") << escolha << "— nenhum —" << QJsonValue("");
        CampoForm escolhaObrigatoria = CampoForm::escolha("c", "C", {{"Alfa", "a"}, {"Beta", "b"}}, true);
        // Required and without textoNenhum, the list has no empty entry, so the first option is
        // selected and sent even if nobody touched the field.
        QTest::newRow("escolha obrigatória: ausente") << escolhaObrigatoria << "Alfa" << QJsonValue("a");
        escolhaObrigatoria.textoNenhum = "(escolha)";
        // Setting textoNenhum brings the empty entry back, so a missing choice stays visible and
        // validation can refuse it.
        QTest::newRow("escolha obrigatória com texto vazio") << escolhaObrigatoria << "(escolha)" << QJsonValue("");

        const CampoForm booleano = CampoForm::booleano("c", "C");
        QTest::newRow("booleano: true") << comValor(booleano, true) << "marcado" << QJsonValue(true);
        // Only a JSON true ticks the box; the text "true" does not.
        QTest::newRow("booleano: texto") << comValor(booleano, "true") << "desmarcado" << QJsonValue(false);
        QTest::newRow("booleano: ausente") << booleano << "desmarcado" << QJsonValue(false);

        const CampoForm cor = CampoForm::cor("c", "C");
        QTest::newRow("cor: texto") << comValor(cor, "#112233") << "#112233" << QJsonValue("#112233");
        // A value that is not text falls back to the same default colour as an absent one.
        QTest::newRow("cor: número") << comValor(cor, 5) << "#3B82F6" << QJsonValue("#3B82F6");
        QTest::newRow("cor: ausente") << cor << "#3B82F6" << QJsonValue("#3B82F6");

        const CampoForm senha = CampoForm::senha("c", "C", {});
        QTest::newRow("senha: texto") << comValor(senha, " x ") << " x " << QJsonValue("x");
        // A password made only of spaces is treated as blank and its key is left out of the body,
        // which is how the stored one is kept. An empty string would be a different message to the
        // server.
        QTest::newRow("senha: só espaços") << comValor(senha, "   ") << "   " << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("senha: ausente") << senha << "" << QJsonValue(QJsonValue::Undefined);

        const CampoForm escala = CampoForm::escala("c", "C");
        QTest::newRow("escala: número") << comValor(escala, 40) << "40" << QJsonValue(40);
        // The scale reads numeric text as well, and holds values to its ceiling of 100, so 250
        // gives 100.
        QTest::newRow("escala: texto com número") << comValor(escala, "40") << "40" << QJsonValue(40);
        QTest::newRow("escala: acima") << comValor(escala, 250) << "100" << QJsonValue(100);
        QTest::newRow("escala: ausente") << escala << "0" << QJsonValue(0);

        const CampoForm paleta = CampoForm::paleta("c", "C", {"#AA0000", "#00bb00"});
        // The comparison ignores case but the spelling sent is that of the list, so "#00BB00"
        // comes back as "#00bb00".
        QTest::newRow("paleta: outra caixa") << comValor(paleta, "#00BB00") << "#00bb00" << QJsonValue("#00bb00");
        // A colour outside the list selects the first sample, so opening and saving such a record
        // changes its colour.
        QTest::newRow("paleta: fora da lista") << comValor(paleta, "#123456") << "#AA0000" << QJsonValue("#AA0000");
        QTest::newRow("paleta: ausente") << paleta << "#AA0000" << QJsonValue("#AA0000");
        // With no samples there is nothing to select, and the original value goes back untouched
        // instead of being replaced by a first colour.
        QTest::newRow("paleta sem cores")
            << comValor(CampoForm::paleta("c", "C", {}), "#123456") << "?" << QJsonValue("#123456");

        CampoForm estranho;
        estranho.chave = "c";
        // A type number outside the enum: the form has to build no editor and send no key, without
        // failing on the field.
        estranho.tipo = static_cast<TipoCampo>(42);
        QTest::newRow("tipo desconhecido") << comValor(estranho, "x") << "" << QJsonValue(QJsonValue::Undefined);
    }
    void valorPorTipo()
    {
        QFETCH(CampoForm, campo);
        QFETCH(QString, mostra);
        QFETCH(QJsonValue, devolve);
        FormularioGenerico f("T", {campo}, tema);
        QWidget* e = f.editorDe("c");
        // Types above 8 are taken to have no editor, and mostrado must not be called for them
        // because it dereferences its argument. A new type numbered past 8 needs this limit
        // raised.
        if (static_cast<int>(campo.tipo) > 8)
            QVERIFY(!e);
        else
            QCOMPARE(mostrado(e), mostra);
        // Comparing the compact JSON tells 42 from "42" and a missing key from an empty one, which
        // comparing texts would blur.
        QCOMPARE(compacto(f.valores()), compacto(umValor(devolve)));
    }

    void textoMaiusculoESemAparar()
    {
        CampoForm maiusculo = CampoForm::texto("a", "A", false, 0);
        maiusculo.maiusculo = true;
        maiusculo.valor = " abc ";
        CampoForm cru = CampoForm::texto("b", "B", false, 0);
        cru.semAparar = true;
        cru.valor = " x ";
        CampoForm longo = CampoForm::longo("c", "C", 0);
        longo.maiusculo = true;
        // Both flags are set on the long field to show that it ignores them: " y " still goes out
        // as "y", trimmed and in lower case.
        longo.semAparar = true;
        longo.valor = " y ";
        FormularioGenerico f("T", {maiusculo, cru, longo}, tema);
        // Upper-casing does not switch trimming off, so " abc " becomes "ABC"; only semAparar on a
        // single-line text keeps the outer spaces.
        QCOMPARE(compacto(f.valores()), QByteArray(R"({"a":"ABC","b":" x ","c":"y"})"));
    }

    void chaveRepetidaFicaComOUltimo()
    {
        FormularioGenerico f("T", {comValor(CampoForm::texto("a", "1", false, 0), "um"),
                                   comValor(CampoForm::texto("a", "2", false, 0), "dois")}, tema);
        // Both fields write to the same key of the body and the later one wins, while lookups by
        // key stop at the first match.
        QCOMPARE(f.valores().value("a").toString(), QString("dois"));
        // As operações por chave agem no primeiro.
        QCOMPARE(mostrado(f.editorDe("a")), QString("um"));
    }

    void validacao_data()
    {
        QTest::addColumn<QList<CampoForm>>("campos");
        QTest::addColumn<QString>("mensagem");

        QTest::newRow("texto obrigatório vazio") << QList<CampoForm>{CampoForm::texto("n", "Nome", true, 0)}
                                                 << "Informe: Nome.";
        // The required check looks at the trimmed text, so spaces alone do not satisfy it.
        QTest::newRow("só espaços")
            << QList<CampoForm>{comValor(CampoForm::texto("n", "Nome", true, 0), "   ")} << "Informe: Nome.";
        // Six characters against a limit of 5. The long editor lets them in, so the limit has to
        // be enforced here.
        QTest::newRow("longo demais")
            << QList<CampoForm>{comValor(CampoForm::longo("d", "Descrição", 5), "123456")}
            << "Descrição muito longo (máx. 5).";
        // Zero lies inside the range of 0 to 10 and is still refused: in a required integer it
        // counts as not filled in.
        QTest::newRow("inteiro obrigatório em zero")
            << QList<CampoForm>{CampoForm::inteiro("p", "Porta", true, 0, 10)} << "Informe: Porta.";
        // The value -3 fits the range of -5 to -1 and is refused like zero was, so a required
        // integer with only negative values cannot be confirmed.
        QTest::newRow("inteiro obrigatório só negativo")
            << QList<CampoForm>{comValor(CampoForm::inteiro("p", "Nível", true, -5, -1), -3)} << "Informe: Nível.";
        CampoForm escolha = CampoForm::escolha("e", "Estado", {{"SP", "1"}}, true);
        escolha.textoNenhum = "(escolha o estado)";
        QTest::newRow("escolha obrigatória no vazio") << QList<CampoForm>{escolha} << "Informe: Estado.";
        // Validation does not stop at the first problem: the messages follow the order of the
        // fields, joined by a space. The blank password between them adds none.
        QTest::newRow("todas as mensagens, em ordem")
            << QList<CampoForm>{CampoForm::texto("a", "A", true, 0),
                                comValor(CampoForm::longo("b", "B", 2), "abc"),
                                CampoForm::senha("s", "S", {}), CampoForm::texto("c", "C", true, 0)}
            << "Informe: A. B muito longo (máx. 2). Informe: C.";
    }
    void validacao()
    {
        QFETCH(QList<CampoForm>, campos);
        QFETCH(QString, mensagem);
        FormularioGenerico f("T", campos, tema);
        QSignalSpy confirmou(&f, &FormularioGenerico::confirmado);
        botao(&f, "Salvar")->click();
        QCOMPARE(confirmou.size(), 0);
        QCOMPARE(linhaDeErro(f)->text(), mensagem);
        QVERIFY(!linhaDeErro(f)->isHidden());
        // A local refusal leaves the button enabled, since nothing was sent and the operator has
        // to be able to try again.
        QVERIFY(botao(&f, "Salvar")->isEnabled());
    }

    void senhaObrigatoriaNuncaEhConferida()
    {
        CampoForm s = CampoForm::senha("s", "Senha", {});
        // A blank password means "keep the current one", so the required flag is ignored for it:
        // the form confirms and the body is empty.
        s.obrigatorio = true;
        FormularioGenerico f("T", {s}, tema);
        QSignalSpy confirmou(&f, &FormularioGenerico::confirmado);
        botao(&f, "Salvar")->click();
        QCOMPARE(confirmou.size(), 1);
        QCOMPARE(confirmou.first().first().toJsonObject(), QJsonObject{});
    }

    void textoNaoPassaDoLimiteAoDigitar()
    {
        FormularioGenerico f("T", {CampoForm::texto("n", "Nome", false, 3), CampoForm::longo("d", "D", 3)}, tema);
        auto* linha = qobject_cast<QLineEdit*>(f.editorDe("n"));
        QTest::keyClicks(linha, "abcdef");
        // The single-line editor stops at 3 characters as they are typed. The long one below
        // accepts all six, and its excess is reported only on saving.
        QCOMPARE(linha->text(), QString("abc"));
        auto* longo = qobject_cast<QPlainTextEdit*>(f.editorDe("d"));
        QTest::keyClicks(longo, "abcdef");
        QCOMPARE(longo->toPlainText(), QString("abcdef"));
    }

    // Confirmar: "Salvando…" e botão travado; erro devolve "Salvar" com a mensagem.
    void gravacaoEErro()
    {
        FormularioGenerico f("T", {comValor(CampoForm::texto("n", "Nome", true, 0), "Ana")}, tema);
        QSignalSpy confirmou(&f, &FormularioGenerico::confirmado);
        // An old error is put up first so that the test can see the next confirmation clear it.
        f.mostrarErro("velho");
        // Found by position because its text changes during the test. This relies on the save
        // button being the last QPushButton among the form's children, so one created after it
        // would break the lookup.
        QPushButton* salvar = f.findChildren<QPushButton*>().last();
        // Being the default button is what makes Enter save the form.
        QVERIFY(salvar->isDefault());
        salvar->click();
        QCOMPARE(confirmou.size(), 1);
        QCOMPARE(confirmou.first().first().toJsonObject(), (QJsonObject{{"n", "Ana"}}));
        QVERIFY(!salvar->isEnabled());
        QCOMPARE(salvar->text(), QString("Salvando…"));
        QVERIFY(linhaDeErro(f)->isHidden());
        QVERIFY(f.salvando());

        // Trocar os textos durante a gravação só aparece depois do erro.
        f.definirTextoConfirmar("Criar", "Criando…");
        QCOMPARE(salvar->text(), QString("Salvando…"));
        f.mostrarErro("Nome já existe.");
        QVERIFY(salvar->isEnabled());
        // The new texts were stored while saving and are applied when the error unlocks the
        // button; the busy text "Criando…" shows up at the next confirmation.
        QCOMPARE(salvar->text(), QString("Criar"));
        QCOMPARE(linhaDeErro(f)->text(), QString("Nome já existe."));
        QVERIFY(linhaDeErro(f)->styleSheet().contains(tema.erro.name()));
        // E confirmar de novo manda os valores de agora.
        qobject_cast<QLineEdit*>(f.editorDe("n"))->setText("Bia");
        salvar->click();
        QCOMPARE(confirmou.size(), 2);
        QCOMPARE(confirmou.last().first().toJsonObject(), (QJsonObject{{"n", "Bia"}}));
        QCOMPARE(salvar->text(), QString("Criando…"));
    }

    void checagemExtraSoDepoisDaLocal()
    {
        FormularioGenerico f("T", {CampoForm::texto("n", "Nome", true, 0)}, tema);
        int chamadas = 0;
        // The extra check gets the collected values and answers with a message to refuse, or an
        // empty string to accept.
        f.definirChecagemExtra([&](const QJsonObject& v) {
            ++chamadas;
            return v.value("n").toString() == "x" ? QString("Nome reservado.") : QString();
        });
        QSignalSpy confirmou(&f, &FormularioGenerico::confirmado);
        botao(&f, "Salvar")->click();
        // The name is still empty, so local validation fails first and the extra check is not
        // called with values already known to be incomplete.
        QCOMPARE(chamadas, 0);
        qobject_cast<QLineEdit*>(f.editorDe("n"))->setText("x");
        botao(&f, "Salvar")->click();
        QCOMPARE(chamadas, 1);
        QCOMPARE(linhaDeErro(f)->text(), QString("Nome reservado."));
        QCOMPARE(confirmou.size(), 0);
        // An empty function removes the check, and the same "x" that was refused a moment ago now
        // goes through.
        f.definirChecagemExtra({});
        botao(&f, "Salvar")->click();
        QCOMPARE(confirmou.size(), 1);
    }

    void somenteLeitura()
    {
        FormularioGenerico f("T",
                             {comValor(CampoForm::texto("n", "Nome", true, 0), "Ana"), CampoForm::senha("s", "S", {}),
                              CampoForm::inteiro("i", "I", false, 0, 9), CampoForm::escolha("e", "E", {}, false)},
                             tema);
        QSignalSpy confirmou(&f, &FormularioGenerico::confirmado);
        // Read-only is switched on after the form is built, so it has to change editors, buttons,
        // placeholder and message that already exist, and put them all back when switched off
        // below.
        f.definirSomenteLeitura(true);
        QPushButton* salvar = f.findChildren<QPushButton*>().last();
        QPushButton* fechar = botao(&f, "Fechar");
        // With saving out of reach, the other button reads "Fechar" and becomes the default, so
        // Enter closes the form.
        QVERIFY(fechar && fechar->isDefault());
        QVERIFY(salvar->isHidden() && !salvar->isEnabled());
        QVERIFY(qobject_cast<QLineEdit*>(f.editorDe("n"))->isReadOnly());
        QCOMPARE(qobject_cast<QLineEdit*>(f.editorDe("s"))->placeholderText(), QString("(não exibida)"));
        // A read-only number also loses its arrows, which would suggest that it can still be
        // changed.
        QCOMPARE(qobject_cast<QSpinBox*>(f.editorDe("i"))->buttonSymbols(), QAbstractSpinBox::NoButtons);
        // A combo box has no read-only mode in Qt, so the field is disabled instead.
        QVERIFY(!f.editorDe("e")->isEnabled());
        QCOMPARE(linhaDeErro(f)->text(), QString("Seu perfil pode ver o cadastro, mas não alterá-lo."));
        // Calls the slot directly, past the hidden and disabled button, to show that aoConfirmar
        // itself refuses in read-only mode. The name is looked up at run time, so a rename has to
        // be repeated here by hand.
        QMetaObject::invokeMethod(&f, "aoConfirmar");
        QCOMPARE(confirmou.size(), 0);
        // Um erro no modo leitura não devolve o botão.
        f.mostrarErro("x");
        // Outside read-only mode mostrarErro unlocks the button, so it has to look at the mode
        // before doing so.
        QVERIFY(!salvar->isEnabled());

        f.definirSomenteLeitura(false);
        QVERIFY(botao(&f, "Cancelar") && !botao(&f, "Cancelar")->isDefault());
        QVERIFY(!salvar->isHidden() && salvar->isEnabled());
        QCOMPARE(qobject_cast<QLineEdit*>(f.editorDe("s"))->placeholderText(),
                 QString("deixe em branco para manter a atual"));
        // Leaving read-only mode clears the error line as well, including the "x" put there in the
        // meantime.
        QVERIFY(linhaDeErro(f)->isHidden());
        QVERIFY(f.editorDe("e")->isEnabled());
    }

    void secoes_data()
    {
        QTest::addColumn<QStringList>("secoes");
        QTest::addColumn<int>("titulos");
        // A field without a section does not end the current one, so the second A repeats no
        // heading and the count is 1.
        QTest::newRow("A, vazio, A") << QStringList{"A", "", "A"} << 1;
        // Headings follow changes of section and do not gather fields: going back to A after B
        // opens a new heading, three in all.
        QTest::newRow("A, B, A") << QStringList{"A", "B", "A"} << 3;
        QTest::newRow("nenhuma") << QStringList{"", ""} << 0;
    }
    void secoes()
    {
        QFETCH(QStringList, secoes);
        QFETCH(int, titulos);
        QList<CampoForm> campos;
        for (int i = 0; i < secoes.size(); ++i) {
            CampoForm c = CampoForm::texto(QString::number(i), QString("campo %1").arg(i), false, 0);
            c.secao = secoes.at(i);
            campos << c;
        }
        FormularioGenerico f("T", campos, tema);
        int achados = 0;
        // Headings are told from other labels by their bold font; the field labels read "campo 0"
        // and so on, so they cannot be counted by mistake.
        for (auto* l : f.findChildren<QLabel*>())
            if ((l->text() == "A" || l->text() == "B") && l->font().bold())
                ++achados;
        QCOMPARE(achados, titulos);
    }

    void rotuloComAsterisco()
    {
        CampoForm semMarca = CampoForm::texto("b", "B", true, 0);
        // Hides only the mark. The field stays required, as the final message shows by asking for
        // B.
        semMarca.semAsterisco = true;
        FormularioGenerico f("T", {CampoForm::texto("a", "A", true, 0), semMarca, CampoForm::booleano("c", "C")},
                             tema);
        auto* forma = f.findChild<QFormLayout*>();
        QCOMPARE(qobject_cast<QLabel*>(forma->labelForField(f.editorDe("a")))->text(), QString("A *"));
        QCOMPARE(qobject_cast<QLabel*>(forma->labelForField(f.editorDe("b")))->text(), QString("B"));
        f.definirRotulo("a", "Outro");
        QCOMPARE(qobject_cast<QLabel*>(forma->labelForField(f.editorDe("a")))->text(), QString("Outro *"));
        // A boolean carries its label as the text of the box itself, so renaming it changes the
        // editor.
        f.definirRotulo("c", "Ativo");
        QCOMPARE(qobject_cast<QCheckBox*>(f.editorDe("c"))->text(), QString("Ativo"));
        // An unknown key is ignored without any effect on the form.
        f.definirRotulo("nada", "x");
        botao(&f, "Salvar")->click();
        // Messages use the label as it is now, "Outro" and not "A", and without the asterisk shown
        // on screen.
        QCOMPARE(linhaDeErro(f)->text(), QString("Informe: Outro. Informe: B."));
    }

    void dicasELinhas()
    {
        CampoForm n = CampoForm::inteiro("i", "I", false, 0, 9);
        // Help depends on the type: a number gets a label of its own plus a tooltip, while a text
        // shows it as the placeholder.
        n.ajuda = "ajuda do número";
        CampoForm t = CampoForm::texto("t", "T", false, 0);
        t.ajuda = "fundo";
        FormularioGenerico f("T", {n, t, CampoForm::booleano("b", "B")}, tema);
        auto rotuloComTexto = [&](const QString& s) {
            for (auto* l : f.findChildren<QLabel*>())
                if (l->text() == s)
                    return l;
            // The cast keeps both returns of the lambda at QLabel*; a bare nullptr would give a
            // second return type and not compile.
            return static_cast<QLabel*>(nullptr);
        };
        QLabel* ajuda = rotuloComTexto("ajuda do número");
        // The form has not been shown, so isVisible() would be false for everything. isHidden()
        // tells whether the widget itself was hidden.
        QVERIFY(ajuda && !ajuda->isHidden());
        QCOMPARE(f.editorDe("i")->toolTip(), QString("ajuda do número"));
        QCOMPARE(qobject_cast<QLineEdit*>(f.editorDe("t"))->placeholderText(), QString("fundo"));

        f.definirLinhaVisivel("i", false);
        QVERIFY(f.editorDe("i")->isHidden());
        // The help label belongs to the row and must follow it both ways, or it would be left
        // alone on the screen.
        QVERIFY(ajuda->isHidden());
        f.definirLinhaVisivel("i", true);
        QVERIFY(!f.editorDe("i")->isHidden() && !ajuda->isHidden());

        f.definirDica("i", "");
        // Empty help hides its label instead of removing it, so a later text has somewhere to
        // appear.
        QVERIFY(ajuda->isHidden());
        f.definirDica("i", "nova");
        QVERIFY(!ajuda->isHidden());
        QCOMPARE(f.editorDe("i")->toolTip(), QString("nova"));
        // Texto não tem linha de ajuda: nada muda.
        f.definirDica("t", "outra");
        QCOMPARE(qobject_cast<QLineEdit*>(f.editorDe("t"))->placeholderText(), QString("fundo"));
        QVERIFY(!rotuloComTexto("outra"));
        // A ajuda vazia de um booleano aparece quando ganha texto.
        f.definirDica("b", "ajuda tardia");
        // The boolean was created without help, yet its label already exists hidden, ready for the
        // first text.
        QVERIFY(!rotuloComTexto("ajuda tardia")->isHidden());
    }

    void subtituloERodape()
    {
        FormularioGenerico f("T", {}, tema);
        auto* sub = f.findChild<QLabel*>("subtituloDoFormulario");
        auto* rodape = f.findChild<QLabel*>("rodapeDoFormulario");
        // Subtitle and footer start hidden while empty so that they take no room, and they show or
        // hide as their text comes and goes.
        QVERIFY(sub->isHidden() && rodape->isHidden());
        f.definirSubtitulo("s");
        f.definirRodape("r");
        QVERIFY(!sub->isHidden() && !rodape->isHidden());
        f.definirRodape("");
        QVERIFY(rodape->isHidden());
    }

    void caberSemRolagemNaoPassaDoMaximo()
    {
        QList<CampoForm> muitos;
        for (int i = 0; i < 60; ++i)
            muitos << CampoForm::texto(QString::number(i), "campo", false, 0);
        FormularioGenerico f("T", muitos, tema);
        auto* rolagem = f.findChild<QScrollArea*>();
        f.caberSemRolagem();
        // Sixty fields need more than the maximum height, so the minimum is raised to meet it and
        // no further. With one field, below, the minimum stops short of the maximum.
        QCOMPARE(rolagem->minimumHeight(), rolagem->maximumHeight());
        FormularioGenerico pequeno("T", {CampoForm::texto("a", "A", false, 0)}, tema);
        pequeno.caberSemRolagem();
        QVERIFY(pequeno.findChild<QScrollArea*>()->minimumHeight() < pequeno.findChild<QScrollArea*>()->maximumHeight());
    }

    // Abre com todas as linhas à vista até ~85 % da altura útil da tela; só além disso rola.
    void tamanhoAoAbrir_data()
    {
        QTest::addColumn<int>("campos");
        QTest::addColumn<bool>("rola");
        QTest::newRow("poucos") << 4 << false;
        QTest::newRow("mais que a tela") << 60 << true;
    }
    void tamanhoAoAbrir()
    {
        QFETCH(int, campos);
        QFETCH(bool, rola);
        QList<CampoForm> lista;
        for (int i = 0; i < campos; ++i)
            lista << CampoForm::inteiro(QString::number(i), QStringLiteral("Campo %1").arg(i), false, 0, 99);
        FormularioGenerico f("T", lista, tema);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Sizes settle only once the window is exposed and the pending layout events have run;
        // measured earlier, the heights could still change.
        QCoreApplication::processEvents();
        const int util = QGuiApplication::primaryScreen()->availableGeometry().height();
        // The cut is a whole number: a usable height of 1000 pixels gives a limit of 850.
        const int limite = int(0.85 * util);
        const int linha = f.fontMetrics().lineSpacing();
        // One text line of slack is allowed over the limit.
        QVERIFY2(f.height() <= limite + linha, qPrintable(QString::number(f.height())));
        QScrollBar* barra = f.findChild<QScrollArea*>()->verticalScrollBar();
        if (rola) {
            // A scroll bar whose maximum is 0 has nothing to scroll, so a larger one means that
            // rows are out of sight.
            QVERIFY(barra->maximum() > 0);
            // Usa a altura que tem, não a de um QScrollArea comum (24 linhas).
            QVERIFY2(f.height() >= limite - 3 * linha, qPrintable(QString("%1 %2 %3").arg(f.height()).arg(limite).arg(linha)));
        } else {
            QCOMPARE(barra->maximum(), 0);
        }
    }

    // Linhas que aparecem depois de aberto (o método do dispositivo mostra
    // outras): o diálogo cresce para elas em vez de rolar.
    void linhaMostradaDepoisCresceODialogo()
    {
        QList<CampoForm> lista;
        for (int i = 0; i < 6; ++i)
            lista << CampoForm::texto(QString::number(i), QStringLiteral("Campo %1").arg(i), false, 0);
        FormularioGenerico f("T", lista, tema);
        // Rows 2 to 5 are hidden before the form opens, so its first height accounts for only two
        // of the six.
        for (int i = 2; i < 6; ++i)
            f.definirLinhaVisivel(QString::number(i), false);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCoreApplication::processEvents();
        const int antes = f.height();
        for (int i = 2; i < 6; ++i)
            f.definirLinhaVisivel(QString::number(i), true);
        // The dialog grows through the event loop and not inside definirLinhaVisivel, so the check
        // is repeated until it holds or times out.
        QTRY_VERIFY(f.height() > antes);
        QCoreApplication::processEvents();
        QCOMPARE(f.findChild<QScrollArea*>()->verticalScrollBar()->maximum(), 0);
    }

    // Largo o bastante: nenhum rótulo nem campo cortado de lado.
    void nadaCortadoDeLado()
    {
        const QString comprido = QStringLiteral("Um rótulo bem comprido, mais largo que a largura mínima do diálogo, "
                                                "que não quebra linha");
        CampoForm escolha = CampoForm::escolha("e", "Escolha", {{comprido + " (opção)", "1"}}, true);
        FormularioGenerico f("T", {CampoForm::texto("a", comprido, true, 0), escolha}, tema);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCoreApplication::processEvents();
        auto* conteudo = f.findChild<QWidget*>("conteudoDoFormulario");
        for (QWidget* w : conteudo->findChildren<QWidget*>()) {
            // findChildren also returns the inner parts of composite editors. Only direct children
            // are measured, because their geometry is in the coordinates of the content area.
            if (!w->isVisible() || w->parentWidget() != conteudo)
                continue;
            QVERIFY2(w->width() >= w->minimumSizeHint().width(), w->metaObject()->className());
            // right() is x plus width minus 1, so a widget that ends exactly at the edge passes
            // with a strict comparison.
            QVERIFY2(w->geometry().right() < f.findChild<QScrollArea*>()->viewport()->width(),
                     w->metaObject()->className());
        }
        // The form keeps a width of at least 460 pixels, whatever its fields ask for.
        QVERIFY(f.width() >= 460);
    }

    // Salvar vazio: o erro aparece sem apertar os campos, alinhado com eles, e
    // o foco vai ao primeiro campo que ele cita.
    void erroNaoApertaNemDesalinha()
    {
        CampoForm estado = CampoForm::escolha("estado", "Estado", {{"PR", "1"}}, true);
        estado.textoNenhum = "(escolha o estado)";
        FormularioGenerico f("Nova cidade",
                             {estado, CampoForm::texto("nome_cidade", "Nome da cidade", true, 80),
                              CampoForm::longo("descricao", "Descrição", 500)},
                             tema);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCoreApplication::processEvents();
        // The editor heights are kept from before the error so that any squeeze, however small,
        // shows up in the comparison.
        QList<int> alturas;
        for (const char* chave : {"estado", "nome_cidade", "descricao"})
            alturas << f.editorDe(chave)->height();
        const int alturaAntes = f.height();
        botao(&f, "Salvar")->click();
        QCoreApplication::processEvents();
        // The second pass handles events posted by the first: showing the error changes the
        // layout, and that in turn resizes the dialog.
        QCoreApplication::processEvents();
        QLabel* erro = linhaDeErro(f);
        QCOMPARE(erro->text(), QString("Informe: Estado. Informe: Nome da cidade."));
        QVERIFY(erro->isVisible());
        // The room for the error line comes from a taller dialog; the fields keep their heights
        // and nothing starts to scroll.
        QVERIFY(f.height() > alturaAntes);
        QCOMPARE(f.findChild<QScrollArea*>()->verticalScrollBar()->maximum(), 0);
        QList<int> depois;
        for (const char* chave : {"estado", "nome_cidade", "descricao"})
            depois << f.editorDe(chave)->height();
        QCOMPARE(depois, alturas);
        // The two widgets have different parents, so their positions are first mapped to the form
        // and only then compared.
        QCOMPARE(erro->mapTo(&f, QPoint()).x(), f.editorDe("estado")->mapTo(&f, QPoint()).x());
        QCOMPARE(f.focusWidget(), f.editorDe("estado"));

        // Corrigido o primeiro, o foco vai ao seguinte que falta.
        qobject_cast<QComboBox*>(f.editorDe("estado"))->setCurrentIndex(1);
        botao(&f, "Salvar")->click();
        QCOMPARE(f.focusWidget(), f.editorDe("nome_cidade"));
    }

    void focoNoCampoCitadoPelaChecagemExtra()
    {
        FormularioGenerico f("T",
                             {comValor(CampoForm::texto("nome", "Nome", true, 0), "lan"),
                              comValor(CampoForm::texto("cidr_ip", "CIDR", false, 0), "10.0.0.0/99"),
                              CampoForm::texto("cidr_nome", "Nome do CIDR", false, 0)},
                             tema);
        // The extra check returns only text and names no field, so the form finds the one to focus
        // by looking for its labels in the message.
        f.definirChecagemExtra([](const QJsonObject&) { return QString("CIDR inválido."); });
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        botao(&f, "Salvar")->click();
        QCOMPARE(f.focusWidget(), f.editorDe("cidr_ip"));
        // No mesmo ponto do texto, o rótulo mais longo que ele cita.
        f.definirChecagemExtra([](const QJsonObject&) { return QString("Nome do CIDR repetido."); });
        botao(&f, "Salvar")->click();
        // The message starts with both "Nome" and "Nome do CIDR". Taking the first label that fits
        // would focus the wrong field, so the longer one wins.
        QCOMPARE(f.focusWidget(), f.editorDe("cidr_nome"));
    }

    // Texto do servidor aparece como texto, com os sinais de menor e maior.
    void textoDoServidorComoTexto()
    {
        const QString html = QStringLiteral("<b>x</b><img src='y.png'>");
        FormularioGenerico f("T", {CampoForm::texto("a", "A", false, 0)}, tema);
        f.definirSubtitulo(html);
        f.definirRodape(html);
        f.mostrarErro(html);
        for (QLabel* l : {f.findChild<QLabel*>("subtituloDoFormulario"), f.findChild<QLabel*>("rodapeDoFormulario"),
                          linhaDeErro(f)}) {
            QCOMPARE(l->text(), html);
            // A QLabel left on automatic format would treat this text as markup and render it, so
            // the plain format has to be set explicitly.
            QCOMPARE(l->textFormat(), Qt::PlainText);
        }
    }

    // Quais mudanças avisam: digitar sim, texto posto pelo código não.
    void campoMudou()
    {
        FormularioGenerico f("T",
                             {CampoForm::texto("t", "T", false, 0), CampoForm::escolha("e", "E", {{"x", "1"}}, false),
                              CampoForm::booleano("b", "B"), CampoForm::escala("s", "S"),
                              CampoForm::paleta("p", "P", {"#000000", "#ffffff"}), CampoForm::inteiro("i", "I", false, 0, 9)},
                             tema);
        QSignalSpy mudou(&f, &FormularioGenerico::campoMudou);
        // QLineEdit tells typed text from text set by code, which is why this line gives no notice
        // and the key press further down does. The change to the number gives none either.
        qobject_cast<QLineEdit*>(f.editorDe("t"))->setText("código");
        qobject_cast<QSpinBox*>(f.editorDe("i"))->setValue(3);
        QCOMPARE(mudou.size(), 0);
        QTest::keyClicks(f.editorDe("t"), "a");
        // For the combo box, the check box and the slider a change made by code does count, unlike
        // the text above.
        qobject_cast<QComboBox*>(f.editorDe("e"))->setCurrentIndex(1);
        qobject_cast<QCheckBox*>(f.editorDe("b"))->setChecked(true);
        f.editorDe("s")->findChild<QSlider*>()->setValue(30);
        QCOMPARE(f.editorDe("s")->findChild<QLabel*>("valorDaBarra")->text(), QString("30"));
        QList<QPushButton*> amostras = f.editorDe("p")->findChildren<QPushButton*>();
        amostras.at(1)->click();
        // The second click on the same sample is deliberate: it gives a second "p" in the list and
        // must not release the sample.
        amostras.at(1)->click();
        QStringList chaves;
        // The first argument of the signal is the key of the field that changed.
        for (const auto& m : mudou)
            chaves << m.first().toString();
        QCOMPARE(chaves, (QStringList{"t", "e", "b", "s", "p", "p"}));
        // A amostra escolhida continua marcada ao clicar de novo.
        QVERIFY(amostras.at(1)->isChecked() && !amostras.at(0)->isChecked());
        QCOMPARE(f.valores().value("p").toString(), QString("#ffffff"));
    }

    void corPeloSeletor_data()
    {
        QTest::addColumn<bool>("aceita");
        QTest::addColumn<QString>("esperado");
        // An accepted colour comes back in lower case, so "#ABCDEF" turns into "#abcdef".
        // Cancelling keeps the earlier text with its capitals.
        QTest::newRow("escolhe") << true << "#abcdef";
        QTest::newRow("cancela") << false << "#3B82F6";
    }
    void corPeloSeletor()
    {
        QFETCH(bool, aceita);
        QFETCH(QString, esperado);
        FormularioGenerico f("T", {CampoForm::cor("c", "Cor")}, tema);
        f.show();
        // Armed before the click, because the colour dialog is modal and click() does not return
        // until it closes. The timer fires inside the dialog's own event loop, when it is the
        // active modal window.
        QTimer::singleShot(50, [&] {
            auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            d->setCurrentColor(QColor("#ABCDEF"));
            aceita ? d->accept() : d->reject();
        });
        qobject_cast<QPushButton*>(f.editorDe("c"))->click();
        QCOMPARE(f.valores().value("c").toString(), esperado);
        // The button text and the collected value have to stay equal, since the operator reads the
        // colour from the button.
        QCOMPARE(qobject_cast<QPushButton*>(f.editorDe("c"))->text(), esperado);
    }

    void linkEscapaEChamaAAcao()
    {
        FormularioGenerico f("T", {}, tema);
        int chamadas = 0;
        f.acrescentarLink("a <b> & c", "abrir <x>", "dica", [&] { ++chamadas; });
        // A link without an action is accepted, and activating it below must do nothing instead of
        // calling an empty function.
        f.acrescentarLink("sem ação", "nada", "", {});
        const QList<QLabel*> links = f.findChildren<QLabel*>("linkDoFormulario");
        QCOMPARE(links.size(), 2);
        // The link label uses rich text, so the texts given to it are escaped; otherwise "<b>"
        // would be read as a tag and vanish.
        QVERIFY(links.at(0)->text().contains("a &lt;b&gt; &amp; c"));
        QVERIFY(links.at(0)->text().contains("abrir &lt;x&gt;"));
        QCOMPARE(links.at(0)->toolTip(), QString("dica"));
        // The address passed by the signal is ignored: the action runs whatever it says.
        emit links.at(0)->linkActivated("qualquer");
        emit links.at(1)->linkActivated("#");
        QCOMPARE(chamadas, 1);
    }

    // Mostrar chama a busca; a resposta mostra às claras; Ocultar volta ao de antes.
    void mostrarEOcultar()
    {
        FormularioGenerico f("T", {CampoForm::senha("s", "Senha", {})}, tema);
        int buscas = 0;
        // The callback only starts the search. The value comes back later through revelarValor, so
        // the caller is free to fetch it asynchronously.
        f.definirBotaoVer("s", [&] { ++buscas; });
        auto* linha = qobject_cast<QLineEdit*>(f.editorDe("s"));
        QPushButton* ver = botao(&f, "Mostrar");
        QVERIFY(ver);
        ver->click();
        QCOMPARE(buscas, 1);
        // The button still says "Mostrar" after the click: it changes when a value arrives, so a
        // failed search leaves nothing to undo.
        QCOMPARE(ver->text(), QString("Mostrar"));
        f.revelarValor("s", "segredo");
        QCOMPARE(linha->text(), QString("segredo"));
        QCOMPARE(linha->echoMode(), QLineEdit::Normal);
        QCOMPARE(ver->text(), QString("Ocultar"));
        ver->click();
        // Hiding is done locally and does not search again.
        QCOMPARE(buscas, 1);
        QCOMPARE(linha->text(), QString());
        QCOMPARE(linha->echoMode(), QLineEdit::Password);
        QCOMPARE(ver->text(), QString("Mostrar"));
        // The field is back to its earlier blank, so the key is left out and looking at a secret
        // does not rewrite it.
        QVERIFY(!f.valores().contains("s"));

        // Editado enquanto à vista: a edição fica, oculta, e vai no corpo.
        ver->click();
        f.revelarValor("s", "segredo");
        linha->setText("novo");
        ver->click();
        // The text no longer equals what was revealed, so hiding masks it but does not restore the
        // earlier blank; that would throw the edit away.
        QCOMPARE(linha->text(), QString("novo"));
        QCOMPARE(linha->echoMode(), QLineEdit::Password);
        QCOMPARE(f.valores().value("s").toString(), QString("novo"));
    }

    // Duas respostas seguidas não fazem o "de antes" virar o próprio segredo.
    void duasRespostasSeguidas()
    {
        FormularioGenerico f("T", {CampoForm::senha("s", "Senha", {})}, tema);
        f.definirBotaoVer("s", [] {});
        f.revelarValor("s", "um");
        // The second value arrives while the first is in view. The text to restore must remain the
        // one kept by the first call, or hiding would bring back "um".
        f.revelarValor("s", "dois");
        botao(&f, "Ocultar")->click();
        auto* linha = qobject_cast<QLineEdit*>(f.editorDe("s"));
        QCOMPARE(linha->text(), QString());
        QCOMPARE(linha->echoMode(), QLineEdit::Password);
    }

    void botaoVerPorTipo()
    {
        FormularioGenerico f("T",
                             {CampoForm::texto("u", "Usuário", false, 0), CampoForm::escolha("e", "E", {}, false),
                              CampoForm::senha("s", "Senha", {})},
                             tema);
        // A choice field and an unknown key are both ignored, since there is no line of text to
        // reveal.
        f.definirBotaoVer("e", [] {});
        f.definirBotaoVer("nada", [] {});
        QCOMPARE(f.findChildren<QPushButton*>().size(), 2); // só Cancelar e Salvar
        int primeira = 0, segunda = 0;
        f.definirBotaoVer("s", [&] { ++primeira; });
        // A second call for the same field replaces the action and reuses the button, so the count
        // stays at three and only the newer action runs.
        f.definirBotaoVer("s", [&] { ++segunda; });
        QCOMPARE(f.findChildren<QPushButton*>().size(), 3);
        botao(&f, "Mostrar")->click();
        QCOMPARE(primeira, 0);
        QCOMPARE(segunda, 1);
        // revelarValor sem botão é ignorado.
        f.revelarValor("u", "x");
        QCOMPARE(qobject_cast<QLineEdit*>(f.editorDe("u"))->text(), QString());
        // Num Texto também vale, e ocultar volta ao eco normal.
        f.definirBotaoVer("u", [] {});
        f.revelarValor("u", "root");
        botaoComTexto<QPushButton>(&f, "Ocultar")->click();
        // Hiding restores the echo mode that suits the type of field: a plain text stays readable,
        // while a password goes back to dots.
        QCOMPARE(qobject_cast<QLineEdit*>(f.editorDe("u"))->echoMode(), QLineEdit::Normal);
        // A linha da caixa continua alcançável por rótulo e visibilidade.
        f.definirRotulo("s", "Senha nova");
        auto* forma = f.findChild<QFormLayout*>();
        bool achou = false;
        // The label is searched by its text because the button put the editor inside a box, and
        // the box is now the field of that row.
        for (auto* l : f.findChildren<QLabel*>())
            achou = achou || l->text() == "Senha nova";
        QVERIFY(achou);
        f.definirLinhaVisivel("s", false);
        // The box is what gets hidden, taking the button along. Hiding only the editor would leave
        // "Mostrar" alone in the row.
        QVERIFY(f.editorDe("s")->parentWidget()->isHidden());
        Q_UNUSED(forma);
    }

    // Ao salvar, o segredo à vista volta a ficar oculto; o corpo leva o que estava na tela.
    void salvarOcultaORevelado()
    {
        FormularioGenerico f("T", {CampoForm::senha("s", "Senha", {})}, tema);
        f.definirBotaoVer("s", [] {});
        f.revelarValor("s", "guardada");
        QSignalSpy confirmou(&f, &FormularioGenerico::confirmado);
        botao(&f, "Salvar")->click();
        // The values are collected before the secret is hidden; in the reverse order the field
        // would already be blank and the key missing.
        QCOMPARE(confirmou.first().first().toJsonObject(), (QJsonObject{{"s", "guardada"}}));
        auto* linha = qobject_cast<QLineEdit*>(f.editorDe("s"));
        QCOMPARE(linha->echoMode(), QLineEdit::Password);
        QVERIFY(botao(&f, "Mostrar"));
        // Depois de um erro, o campo está em branco: confirmar de novo mantém o guardado.
        f.mostrarErro("falhou");
        QCOMPARE(linha->text(), QString());
        // A second confirmation sends no password at all, which keeps the stored one. The revealed
        // text goes out only with the save made while it was in view.
        QVERIFY(!f.valores().contains("s"));
    }

    void credencialPeloServidor_data()
    {
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("erro");
        // An empty last column marks the success case, and the test body chooses its checks by it.
        QTest::newRow("guardada") << QByteArray(R"({"ok":true,"configurado":true,"valor":"s3nh4"})") << 200 << "s3nh4"
                                  << "";
        // The reply is ok but nothing is configured, so the form reports that instead of revealing
        // an empty text as if it were the secret.
        QTest::newRow("nada guardado") << QByteArray(R"({"ok":true,"configurado":false,"valor":""})") << 200 << ""
                                       << "Nada gravado para este campo.";
        QTest::newRow("recusa") << QByteArray(R"({"ok":false,"mensagem":"Sem permissão."})") << 200 << ""
                                << "Sem permissão.";
        // The message in the body is used even when the HTTP status is an error.
        QTest::newRow("erro 500") << QByteArray(R"({"ok":false,"mensagem":"quebrou"})") << 500 << "" << "quebrou";
        // A body that is not JSON has no message to show, so a fixed text takes its place.
        QTest::newRow("JSON estragado") << QByteArray("{oops") << 200 << "" << "resposta sem ok";
    }
    void credencialPeloServidor()
    {
        QFETCH(QByteArray, resposta);
        QFETCH(int, status);
        QFETCH(QString, campo);
        QFETCH(QString, erro);
        // Declared before the form and therefore destroyed after it, so the API pointer given to
        // the form stays valid for the form's whole life.
        Ambiente amb;
        QVERIFY(amb.preparar());
        // The reply is set up before the click, since the request starts as soon as "Mostrar" is
        // pressed.
        amb.srv->roteirizar("GET", CREDENCIAL, RespostaRoteirizada::bruto(resposta, status));
        FormularioGenerico f("T", {CampoForm::senha("cred_senha", "Senha", {})}, tema);
        f.definirBotaoVerCredencial("cred_senha", amb.api.get(), "dispositivo.senha", 7);
        botao(&f, "Mostrar")->click();
        QVERIFY(amb.srv->esperarRequisicoes(1));
        const RequisicaoGravada r = amb.em(CREDENCIAL).first();
        QCOMPARE(r.metodo, QString("GET"));
        // The context and the record code given to definirBotaoVerCredencial travel in the query
        // string, in this order.
        QCOMPARE(r.consulta, QString("contexto=dispositivo.senha&codigo=7"));
        auto* linha = qobject_cast<QLineEdit*>(f.editorDe("cred_senha"));
        if (erro.isEmpty()) {
            // The request reaching the server does not mean that the reply was handled, so the
            // field is polled until it changes.
            QTRY_COMPARE(linha->text(), campo);
            QCOMPARE(linha->echoMode(), QLineEdit::Normal);
        } else {
            QTRY_COMPARE(linhaDeErro(f)->text(), erro);
            // After a failure the field stays masked and the button still offers "Mostrar", so the
            // operator can try again.
            QCOMPARE(linha->echoMode(), QLineEdit::Password);
            QVERIFY(botao(&f, "Mostrar"));
        }
    }

    // A resposta do "Mostrar" que chega durante a gravação não devolve o "Salvar".
    void respostaDoMostrarDuranteAGravacao()
    {
        Ambiente amb;
        QVERIFY(amb.preparar());
        amb.srv->roteirizar("GET", CREDENCIAL,
                            RespostaRoteirizada::json({{"ok", true}, {"configurado", false}}).comAtraso(150));
        FormularioGenerico f("T", {CampoForm::senha("s", "Senha", {})}, tema);
        f.definirBotaoVerCredencial("s", amb.api.get(), "email.senha", 3);
        QSignalSpy confirmou(&f, &FormularioGenerico::confirmado);
        botao(&f, "Mostrar")->click();
        QPushButton* salvar = f.findChildren<QPushButton*>().last();
        salvar->click();
        QCOMPARE(confirmou.size(), 1);
        QTRY_COMPARE(linhaDeErro(f)->text(), QString("Nada gravado para este campo."));
        // The notice about the credential uses the error line but is not the outcome of the save.
        // If it unlocked the button, the same record could be sent twice.
        QVERIFY(!salvar->isEnabled());
        QCOMPARE(salvar->text(), QString("Salvando…"));
        salvar->click();
        // A click on a disabled button does nothing, so the count stays at one.
        QCOMPARE(confirmou.size(), 1);
    }

    // Formulário fechado antes da resposta: nada roda.
    void respostaDepoisDeFechar()
    {
        Ambiente amb;
        QVERIFY(amb.preparar());
        amb.srv->roteirizar("GET", CREDENCIAL,
                            RespostaRoteirizada::json({{"ok", true}, {"configurado", true}, {"valor", "x"}}).comAtraso(100));
        // Created on the heap so that the test can destroy it while the request is still in
        // flight.
        auto* f = new FormularioGenerico("T", {CampoForm::senha("s", "Senha", {})}, tema);
        f->definirBotaoVerCredencial("s", amb.api.get(), "whatsapp.token", 1);
        botao(f, "Mostrar")->click();
        delete f;
        QVERIFY(amb.srv->esperarRequisicoes(1));
        // Longer than the 100 ms delay of the reply, so the reply arrives while the test is still
        // running; a callback touching the destroyed form would show up here.
        QTest::qWait(250);
    }
};

// Creates the QApplication that widgets need before it runs the slots. The .moc include goes with
// it because a class with Q_OBJECT declared in a .cpp file needs its generated code in the same
// unit.
QTEST_MAIN(TesteFormularioGenerico)
#include "tst_formulariogenerico.moc"
