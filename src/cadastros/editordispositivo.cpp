/*
 * Opens the device forms on top of TelaCadastros: edit, read-only view, full new form and a quick
 * form for a clicked point. Editing and viewing read the record from the server, then reload the
 * lists, and only then build the form. One record read is admitted at a time, guarded by
 * m_codigoEmLeitura, while a generation counter discards answers to a read that a newer one has
 * replaced. The quick form can pass what was typed on to the full one, which opens after the quick
 * one has closed.
 */
#include "cadastros/editordispositivo.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "cadastros/dialogopermissoesdispositivo.h"
#include "cadastros/formulariodispositivo.h"
#include "cadastros/formulariogenerico.h"
#include "cadastros/listasdecadastro.h"
#include "cadastros/novodispositivo.h"
#include "cadastros/telacadastros.h"
#include "nucleo/clienteapi.h"

namespace zarn {

namespace {

const QString DESTINO = QStringLiteral("dispositivo");

// O que o formulário rápido passa ao completo: o que foi digitado e o pedido.
struct Passagem {
    QJsonObject valores;
    // Set only by the link to the full form; any other way of closing the quick form leaves it
    // false and nothing more opens.
    bool pedida = false;
};

}

// The tela is also the QObject parent, so it owns this editor and deletes it along with itself.
EditorDispositivo::EditorDispositivo(TelaCadastros* tela) : QObject(tela), m_tela(tela) {}

void EditorDispositivo::avisar(const QString& texto)
{
    emit m_tela->aviso(texto);
}

// Also shows the notice when it returns false, so callers just return without a message of their
// own.
bool EditorDispositivo::tiposChegaram()
{
    if (!m_tela->api()->catalogos().tipos_dispositivo.isEmpty())
        return true;
    avisar(tr("Os tipos de dispositivo ainda não chegaram (abra o Mapa uma vez)."));
    return false;
}

void EditorDispositivo::lerCadastroDispositivo(int codigo, AoLer aoLer)
{
    // A non-zero code means a read is under way. A second request is refused, not queued, and its
    // aoLer is never called.
    if (m_codigoEmLeitura != 0) {
        avisar(tr("Já estou lendo um cadastro — um instante."));
        return;
    }
    m_codigoEmLeitura = codigo;
    // Each read takes its own number. If read 1 times out and the user starts read 2, a late
    // answer to 1 finds the counter at 2 and is dropped instead of opening the wrong record.
    const int g = ++m_geracaoLeitura;
    // Frees the guard if no answer comes; otherwise every later read would be refused. The timer
    // isn't cancelled when the answer arrives: it still fires, and the test inside makes it do
    // nothing once the read has ended or a newer one has begun.
    QTimer::singleShot(m_pacienciaMs, Qt::CoarseTimer, this, [this, g] {
        if (m_codigoEmLeitura == 0 || m_geracaoLeitura != g)
            return;
        m_codigoEmLeitura = 0;
        avisar(tr("Não consegui ler o cadastro (o servidor não respondeu). Tente de novo."));
    });
    avisar(tr("Lendo o cadastro do dispositivo…"));
    m_tela->api()->buscarApp(
        QStringLiteral("/dispositivo_cadastro.php?codigo=%1").arg(codigo),
        [this, g, aoLer](const QJsonObject& r) {
            if (m_geracaoLeitura != g)
                return;
            // Cleared before aoLer runs, so a form opened from that callback doesn't leave the
            // editor marked as busy.
            m_codigoEmLeitura = 0;
            // Starts as false, so editing stays off unless cadastroDaResposta grants it through
            // the pointer.
            bool podeEditar = false;
            const DispositivoCadastro d = cadastroDaResposta(r, &podeEditar);
            if (aoLer)
                aoLer(d, podeEditar);
        },
        tr("ler o cadastro do dispositivo"), this,
        [this, g](const QString& m) {
            // The same test as on success: a late failure of an older read must not clear the
            // guard of the newer one.
            if (m_geracaoLeitura != g)
                return;
            m_codigoEmLeitura = 0;
            avisar(tr("Não consegui ler o cadastro: %1").arg(m));
        });
}

void EditorDispositivo::editarDispositivoPorCodigo(int codigo)
{
    lerCadastroDispositivo(codigo, [this](const DispositivoCadastro& d, bool podeEditar) {
        // Without the right to edit, the request isn't refused: the same form opens read-only.
        abrirFormularioDispositivo(d, !podeEditar);
    });
}

void EditorDispositivo::verCadastroDispositivo(int codigo)
{
    // Ignores the permission in the answer, so even someone who may edit gets the read-only form
    // here.
    lerCadastroDispositivo(codigo,
                           [this](const DispositivoCadastro& d, bool) { abrirFormularioDispositivo(d, true); });
}

void EditorDispositivo::abrirFormularioDispositivo(const DispositivoCadastro& d, bool somenteLeitura)
{
    if (!tiposChegaram())
        return;
    // The editor may be gone by the time the lists are ready, so the callback checks a QPointer.
    // It holds its own copy of d, since the reference wouldn't outlast this call.
    QPointer<EditorDispositivo> eu(this);
    recarregarListasDeCadastro(
        m_tela,
        [eu, d, somenteLeitura] {
            if (eu)
                eu->montarFormularioDispositivo(d, somenteLeitura);
        },
        somenteLeitura);
}

void EditorDispositivo::montarFormularioDispositivo(const DispositivoCadastro& d, bool somenteLeitura)
{
    ClienteApi* api = m_tela->api();
    const QList<CampoForm> campos = camposDoCadastro(api->catalogos(), m_tela->redes, m_tela->salas, d);
    TelaCadastros::OpcoesFormulario opcoes;
    QString titulo = tr("Editar dispositivo: %1").arg(d.nome);
    // Read-only is tested first, so an administrator who is just viewing gets neither the
    // credential buttons nor the permissions link. A non-administrator who may edit gets the form
    // with no extras.
    if (somenteLeitura) {
        titulo = tr("Cadastro do dispositivo: %1").arg(d.nome);
        opcoes.aoMontar = [](FormularioGenerico* f) { f->definirSomenteLeitura(true); };
    } else if (api->sessao().ehAdministrador()) {
        // Local copies let the lambdas below capture plain values, without holding this or a
        // reference to d.
        const int codigo = d.codigo;
        const QString nome = d.nome;
        TelaCadastros* tela = m_tela;
        opcoes.aoMontar = [api, tela, codigo, nome](FormularioGenerico* f) {
            f->definirBotaoVerCredencial(QStringLiteral("cred_usuario"), api, QStringLiteral("dispositivo.usuario"),
                                         codigo);
            f->definirBotaoVerCredencial(QStringLiteral("cred_senha"), api, QStringLiteral("dispositivo.senha"),
                                         codigo);
            f->definirBotaoVerCredencial(QStringLiteral("cred_snmp"), api, QStringLiteral("dispositivo.snmp"),
                                         codigo);
            f->acrescentarLink(QString(), tr("Permissões do dispositivo"),
                               tr("Quem pode ver, alterar, pingar, reiniciar ou usar a IA neste ativo."),
                               [api, tela, codigo, nome] {
                                   auto* dialogo =
                                       new DialogoPermissoesDispositivo(api, codigo, nome, tela->tema(), tela);
                                   // Without this each opening would leave another closed dialog
                                   // as a child of the tela. The pointer must not be used after
                                   // exec().
                                   dialogo->setAttribute(Qt::WA_DeleteOnClose);
                                   dialogo->exec();
                               });
        };
    }
    m_tela->abrirFormulario(titulo, campos, DESTINO, QJsonObject{{"codigo", d.codigo}}, opcoes);
}

void EditorDispositivo::novoDispositivo()
{
    if (!tiposChegaram())
        return;
    QList<CampoForm> campos = camposDispositivo(m_tela->api()->catalogos(), m_tela->redes, m_tela->salas, false);
    aplicarPadroesDeNovo(campos);
    m_tela->abrirFormulario(tr("Novo dispositivo"), campos, DESTINO);
}

void EditorDispositivo::novoDispositivoEm(int x, int y, int rede)
{
    if (!tiposChegaram())
        return;
    QPointer<EditorDispositivo> eu(this);
    comListasDeCadastro(m_tela, [eu, x, y, rede] {
        // posicaoGuardada converts the clicked point once, here; the methods that follow pass the
        // result on unchanged.
        if (eu)
            eu->abrirRapido(novodispositivo::posicaoGuardada(x, y), rede);
    });
}

void EditorDispositivo::abrirRapido(QPoint posicao, int rede)
{
    QString nomeRede;
    // The list keeps network codes as text, so the number is converted before comparing. If none
    // matches, the name stays empty and goes to the subtitle like that.
    for (const auto& [rotulo, valor] : std::as_const(m_tela->redes)) {
        if (valor == QString::number(rede)) {
            nomeRede = rotulo;
            break;
        }
    }
    // Shared because the link's lambda writes to it and the end of this method reads it. Captured
    // by value, the struct would be copied and pedida would still be false down there.
    auto passagem = std::make_shared<Passagem>();
    QJsonObject fixos{{"x", posicao.x()}, {"y", posicao.y()}};
    // Zero or less means no network, and the field is then left out. The code goes in as text, as
    // in the network list.
    if (rede > 0)
        fixos.insert(QStringLiteral("rede"), QString::number(rede));

    TelaCadastros::OpcoesFormulario opcoes;
    opcoes.aoMontar = [passagem, rede, nomeRede](FormularioGenerico* f) {
        f->definirSubtitulo(novodispositivo::subtitulo(rede, nomeRede));
        f->definirTextoConfirmar(tr("Cadastrar"), tr("Cadastrando…"));
        f->caberSemRolagem();
        // Num ativo novo não há segredo guardado para "manter".
        for (const char* chave : {"cred_snmp", "cred_senha"}) {
            if (auto* linha = qobject_cast<QLineEdit*>(f->editorDe(QLatin1String(chave))))
                linha->setPlaceholderText(QString());
        }
        // RouterOS hides the cred_snmp row and renames the user field; another method restores
        // both. A missing combo counts as not RouterOS.
        auto regraDoMetodo = [f] {
            auto* combo = qobject_cast<QComboBox*>(f->editorDe(QStringLiteral("metodo")));
            const bool routeros = combo && novodispositivo::ehRouterOs(combo->currentData().toString());
            f->definirLinhaVisivel(QStringLiteral("cred_snmp"), !routeros);
            f->definirRotulo(QStringLiteral("cred_usuario"),
                             routeros ? tr("Usuário da API RouterOS") : tr("Usuário (SSH/SNMP)"));
        };
        // Using the form as context ends the connection together with it, so the lambda can't run
        // with a dead f.
        QObject::connect(f, &FormularioGenerico::campoMudou, f, [regraDoMetodo](const QString& chave) {
            if (chave == QLatin1String("metodo"))
                regraDoMetodo();
        });
        // campoMudou reports changes, so the method selected at the start needs this first call to
        // set the row and the label.
        regraDoMetodo();
        f->definirChecagemExtra(&novodispositivo::checar);
        f->acrescentarLink(tr("Precisa de sala, portas, Tempo Para Gerar Dados ou descrição?"),
                           tr("Cadastro completo…"), tr("Sala, portas, Tempo Para Gerar Dados, versão de SNMP e descrição"),
                           [passagem, f] {
                               // The values are copied while the form is still open; reject() then
                               // closes it without confirming.
                               passagem->valores = f->valores();
                               passagem->pedida = true;
                               f->reject();
                           });
    };
    opcoes.ajustarCorpo = &novodispositivo::ajustarCorpo;
    opcoes.mensagemDeSucesso = &novodispositivo::mensagemDeSucesso;

    QPointer<EditorDispositivo> eu(this);
    m_tela->abrirFormulario(tr("Novo dispositivo"), novodispositivo::camposRapidos(m_tela->api()->catalogos()), DESTINO,
                            fixos, opcoes);
    // Relies on abrirFormulario returning only after the form has closed, since pedida is set by a
    // click inside it. eu is checked because the editor may have been destroyed in the meantime.
    if (eu && passagem->pedida)
        abrirCadastroCompletoEm(posicao.x(), posicao.y(), rede, passagem->valores);
}

void EditorDispositivo::abrirCadastroCompletoEm(int x, int y, int rede, const QJsonObject& valores)
{
    QList<CampoForm> campos = camposDispositivo(m_tela->api()->catalogos(), m_tela->redes, m_tela->salas, false);
    // Later steps win: defaults first, then the clicked network, then what was typed in the quick
    // form. A default the user had changed there is therefore not restored.
    aplicarPadroesDeNovo(campos);
    if (rede > 0)
        campos[CampoRede].valor = QString::number(rede);
    // Walks the full form's fields, so a key that exists only in the quick form is ignored and a
    // field the quick form lacks keeps its default.
    for (CampoForm& c : campos) {
        if (valores.contains(c.chave))
            c.valor = valores.value(c.chave);
    }
    // Just the position is fixed here; the network is an ordinary field that the user can still
    // change, unlike in the quick form, where it goes among the fixed values.
    m_tela->abrirFormulario(tr("Novo dispositivo (na posição clicada)"), campos, DESTINO,
                            QJsonObject{{"x", x}, {"y", y}});
}

}
