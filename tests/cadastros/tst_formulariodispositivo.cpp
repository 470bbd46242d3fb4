// As listas de campos dos formulários de dispositivo e de objeto e a leitura
// da resposta do cadastro.
#include <QtTest>

#include "cadastros/camposobjeto.h"
#include "cadastros/formulariodispositivo.h"
#include "cadastros/novodispositivo.h"

using namespace zarn;

namespace {

// Checks the field lists behind the device and object forms, and the defaults applied when a
// registration reply is read. One helper builds a small catalogue, with or without the MikroTik
// type and the SNMP versions, and another reduces a field list to its keys. The device tests hand
// such a catalogue to the list builders and then read single fields through the Campo constants,
// so a constant and the place of its field in the list must move together. The tests compare plain
// values and share no state.
Catalogos catalogos(bool comMikrotik, bool comVersoes)
{
    Catalogos c;
    c.tipos_dispositivo = {{QStringLiteral("Roteador"), QStringLiteral("ROTEADOR")}};
    if (comMikrotik)
        c.tipos_dispositivo.append({QStringLiteral("MikroTik"), QStringLiteral("ROTEADOR_MIKROTIK")});
    // When this is false the version list stays empty, the case in which camposDispositivo has to
    // supply its own "2c" option.
    if (comVersoes)
        c.snmp_versoes = {{QStringLiteral("1"), QStringLiteral("1")}, {QStringLiteral("3"), QStringLiteral("3")}};
    return c;
}

QStringList chaves(const QList<CampoForm>& campos)
{
    QStringList c;
    for (const CampoForm& f : campos)
        c << f.chave;
    return c;
}

}

class TesteFormularioDispositivo : public QObject {
    Q_OBJECT

private slots:
    void dezesseteCamposNaOrdem()
    {
        const QList<CampoForm> c = camposDispositivo(catalogos(true, true), {}, {}, true);
        QCOMPARE(chaves(c), (QStringList{"nome", "tipo", "endereco", "metodo", "routeros_porta", "routeros_ssl", "rede",
                                         "sala", "ssh_porta", "snmp_versao", "intervalo_seg", "monitorar",
                                         "acesso_ssh", "cred_usuario", "cred_senha", "cred_snmp", "descricao"}));
        QCOMPARE(c[CampoMetodo].valor.toString(), QStringLiteral("AUTO"));
        // The type is not simply the first option: ROTEADOR comes first in the catalogue, yet the
        // MikroTik type is preselected when it is there.
        QCOMPARE(c[CampoTipo].valor.toString(), QStringLiteral("ROTEADOR_MIKROTIK"));
        QCOMPARE(c[CampoRede].textoNenhum, QStringLiteral("(nenhuma)"));
        for (int i : {CampoCredUsuario, CampoCredSenha, CampoCredSnmp}) {
            QVERIFY(c[i].semAparar);
            QCOMPARE(c[i].tamanhoMaximo, 255);
        }
        // The last argument of camposDispositivo picks this title: true explains that blank keeps
        // a credential and "-" erases it, false gives the plain title checked in the next test.
        QVERIFY(c[CampoCredUsuario].secao.endsWith(QStringLiteral("em branco mantém; \"-\" apaga")));
    }

    void dispositivoNovoSemMikrotikESemVersoes()
    {
        const QList<CampoForm> c = camposDispositivo(catalogos(false, false), {}, {}, false);
        // Without MikroTik the type stays null, so ROTEADOR is not chosen on the operator's
        // behalf.
        QVERIFY(c[CampoTipo].valor.isNull());
        QCOMPARE(c[CampoSnmpVersao].opcoes, (CampoForm::Opcoes{{QStringLiteral("2c"), QStringLiteral("2c")}}));
        QCOMPARE(c[CampoCredUsuario].secao, QStringLiteral("Credenciais do ativo (armazenadas cifradas)"));
    }

    void garantirOpcao_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<int>("tamanho");
        QTest::newRow("já existe") << "3" << 1;
        QTest::newRow("vazio") << "" << 1;
        // The field only knows "3", so "12" is appended and the size goes from 1 to 2. An empty
        // value adds nothing.
        QTest::newRow("falta") << "12" << 2;
    }
    void garantirOpcao()
    {
        QFETCH(QString, valor);
        QFETCH(int, tamanho);
        CampoForm c = CampoForm::escolha("rede", "Rede", {{QStringLiteral("Centro"), QStringLiteral("3")}}, false);
        // The zarn:: prefix is needed because the slot of the same name hides the free function
        // inside this class.
        zarn::garantirOpcao(c, valor, QStringLiteral("Rede #12 (atual)"));
        QCOMPARE(c.opcoes.size(), tamanho);
        if (tamanho == 2)
            QCOMPARE(c.opcoes.last(), (std::pair<QString, QString>{QStringLiteral("Rede #12 (atual)"), valor}));
    }

    void respostaDoCadastroComPadroes()
    {
        // Starts as true so that the last check proves the reader wrote false: the reply says
        // nothing about editing.
        bool podeEditar = true;
        // The reply mixes shapes on purpose: the port comes as the text "22" and still reads as
        // 22, while the absent RouterOS port and interval fall back to 8728 and 60.
        const DispositivoCadastro d = cadastroDaResposta(
            QJsonObject{{"dispositivo", QJsonObject{{"codigo", 9}, {"rede", QJsonObject{{"codigo", 4}}},
                                                    {"ssh_porta", "22"}, {"monitorar", true}}}},
            &podeEditar);
        QCOMPARE(d.codigo, 9);
        QCOMPARE(d.rede.codigo, 0); // um objeto não é o número da rede
        QCOMPARE(d.coleta.ssh_porta, 22);
        QCOMPARE(d.coleta.routeros_porta, 8728);
        QCOMPARE(d.coleta.intervalo_seg, 60);
        QVERIFY(d.monitorado);
        QVERIFY(!podeEditar);
    }

    void cadastroComTipoDesconhecidoGanhaAOpcao()
    {
        DispositivoCadastro d;
        d.tipo = QStringLiteral("OLT_X");
        d.sala.codigo = 5;
        const QList<CampoForm> c = camposDoCadastro(catalogos(true, true), {}, {}, d);
        // The catalogue has no OLT_X, so the stored type is added as an option with its code as
        // the label; otherwise the form could not show it.
        QCOMPARE(c[CampoTipo].opcoes.last(), (std::pair<QString, QString>{"OLT_X", "OLT_X"}));
        QCOMPARE(c[CampoTipo].valor.toString(), QStringLiteral("OLT_X"));
        QCOMPARE(c[CampoSala].opcoes.last().first, QStringLiteral("Sala #5 (atual)"));
        // A network left at its default gives an empty value, not the text "0".
        QCOMPARE(c[CampoRede].valor.toString(), QString());
        QVERIFY(c[CampoCredSenha].valor.isNull());
    }

    void metodosDoRapidoSemCatalogo()
    {
        // An empty catalogue still gives two methods, with AUTO first.
        const CampoForm::Opcoes m = novodispositivo::metodos(Catalogos());
        QCOMPARE(m.size(), 2);
        QCOMPARE(m.at(0).second, QStringLiteral("AUTO"));
        QCOMPARE(m.at(1).second, QStringLiteral("ROUTEROS"));
    }

    void subtituloEMensagemDoRapido()
    {
        QCOMPARE(novodispositivo::subtitulo(0, {}), QStringLiteral("Sem rede (grupo “Sem rede” do mapa)."));
        // The network list is empty, so code 9 has no name to show and "#9" stands in for it.
        QCOMPARE(novodispositivo::subtitulo(9, {}),
                 QStringLiteral("Entra na rede “#9” e já começa a ser coletado."));
        QCOMPARE(novodispositivo::mensagemDeSucesso({{"nome", " cam "}, {"monitorar", false}}),
                 QStringLiteral("“cam” cadastrado no mapa. Monitoramento desligado — só o desenho."));
        QCOMPARE(novodispositivo::posicaoGuardada(50, 10), QPoint(0, 0));
        // The x of 20100 is held at 20000 and the y goes from 500 to 473, 27 less. In the line
        // above, both coordinates stop at 0 instead of going negative.
        QCOMPARE(novodispositivo::posicaoGuardada(20100, 500), QPoint(20000, 473));
    }

    void objetoCompletoComRotulosDaForma()
    {
        Catalogos cat;
        const QList<CampoForm> quadrado = camposObjeto({}, {}, cat, QStringLiteral("QUADRADO"));
        QCOMPARE(quadrado.size(), 14);
        QCOMPARE(quadrado[5].rotulo, QStringLiteral("Largura (px, vazio = padrão da forma: 90)"));
        const QList<CampoForm> outro = camposObjeto({}, {}, cat, QString());
        QCOMPARE(outro[6].rotulo, QStringLiteral("Altura (px, vazio = padrão da forma: 80)"));
        QCOMPARE(outro[4].valor.toString(), QStringLiteral("#1d4ed8"));
        QVERIFY(outro[9].obrigatorio);
        // Colours from the catalogue replace the built-in ten instead of being added to them.
        cat.cores_mapa = {QStringLiteral("#123456")};
        QCOMPARE(paletaMapa(cat), QStringList{QStringLiteral("#123456")});
        QCOMPARE(paletaMapa(Catalogos()).size(), 10);
    }
};

QTEST_MAIN(TesteFormularioDispositivo)
#include "tst_formulariodispositivo.moc"
