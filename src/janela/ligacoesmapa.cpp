/*
 * Carries out link changes on the map: joining items or networks, editing, moving one end and
 * deleting. Joining and editing run in dialogs that block in exec(), and their signals refresh the
 * map and the status bar. Moving an end spans several events instead: iniciarReligar stores the
 * link and the leaving end, and concluirReligar later sends them with the node that was picked.
 * m_religando ties those steps together, because answers that arrive while it is false are
 * ignored. Deletion asks for confirmation, then takes one of two server routes depending on
 * ehRede.
 */
#include "janela/ligacoesmapa.h"

#include <QDialog>
#include <QJsonObject>
#include <QPointer>
#include <QStatusBar>

#include "dialogos/dialogoaparenciaenlace.h"
#include "dialogos/dialogoenlace.h"
#include "dialogos/dialogoligarredes.h"
#include "dialogos/dialogoreligarenlace.h"
#include "janela/janelaprincipal.h"
#include "mapa/telamapa.h"
#include "nucleo/clienteapi.h"

namespace zarn {

LigacoesMapa::LigacoesMapa(JanelaPrincipal& janela, ClienteApi* api) : m_janela(janela), m_api(api) {}

// A time of 0 keeps the message until another one replaces or clears it, which the prompts of the
// religar steps rely on.
void LigacoesMapa::mostrarStatus(const QString& texto, int ms)
{
    m_janela.statusBar()->showMessage(texto, ms);
}

// One network in the pair is enough to take the network route, which does its own checks. Between
// other items, the right to draw either end is enough: a user who owns only b can still link a to
// b.
void LigacoesMapa::pedirLigacao(const No& a, const No& b)
{
    if (a.ehRede || b.ehRede)
        abrirModalLigarRedes(a, b);
    else if (m_janela.podeDesenharNo(a) || m_janela.podeDesenharNo(b))
        abrirModalLigar(a, b);
    else
        mostrarStatus(tr("Você só pode ligar um dispositivo cadastrado por você."), 8000);
}

void LigacoesMapa::pedirExclusaoEnlace(const Enlace& enlace)
{
    const Sessao& s = m_api->sessao();
    const bool E = s.pode(QStringLiteral("mapa"), QStringLiteral("editar"));
    const bool RE = s.pode(QStringLiteral("redes"), QStringLiteral("editar"));
    // Enlace entre dispositivos exige o mesmo direito de qualquer outra
    // mudança nele: "redes"/"editar" sozinho não basta.
    const bool mexe = m_janela.podeMexerEnlace(enlace);
    // A link between devices is refused when mexe is false, even with E and RE both true. A
    // network link gets through with E alone, but excluirEnlace then stops it, since it asks for
    // "redes"/"editar".
    const bool recusa = (!E && !RE && !mexe) || (!enlace.ehRede && !mexe);
    if (recusa) {
        mostrarStatus(tr("Modo excluir: clique num item seu (ou num enlace de um dispositivo ou objeto seu) para apagar."), 8000);
        return;
    }
    excluirEnlace(enlace);
}

// Handles pairs in which neither item is a network. exec() blocks here, so gravado, a local
// captured by reference, stays alive while the dialog can signal. Afterwards it tells a saved link
// from an abandoned dialog.
void LigacoesMapa::abrirModalLigar(const No& a, const No& b)
{
    if (a.rede != b.rede) {
        mostrarStatus(tr("“%1” e “%2” estão em redes diferentes — um enlace entre redes não aparece no mapa. Ligue itens da mesma rede.")
                          .arg(a.nome, b.nome),
                      10000);
        if (m_janela.telaMapa())
            m_janela.telaMapa()->definirModoEdicao(TelaMapa::Ligar, QString());
        return;
    }
    auto* dialogo = new DialogoEnlace(m_api, m_janela.ultimoMapa(), a, b, m_janela.tema(), &m_janela);
    bool gravado = false;
    QObject::connect(dialogo, &DialogoEnlace::gravou, &m_janela, [this, dialogo, a, b, &gravado] {
        gravado = true;
        if (m_janela.telaMapa())
            m_janela.telaMapa()->definirModoEdicao(TelaMapa::Navegar, QString());
        m_api->buscarMapa();
        const QString interface = dialogo->interfaceEscolhida();
        if (interface.isEmpty())
            mostrarStatus(tr("Ligado: “%1” ⇆ “%2”.").arg(a.nome, b.nome), 10000);
        else
            mostrarStatus(tr("Ligado: “%1” ⇆ “%2” (monitorando %3).").arg(a.nome, b.nome, interface), 10000);
    });
    QObject::connect(dialogo, &DialogoEnlace::aviso, &m_janela, [this](const QString& t) { mostrarStatus(t, 6000); });
    dialogo->exec();
    // As ligações acima usam variáveis desta função: nada mais chega depois daqui.
    QObject::disconnect(dialogo, nullptr, &m_janela, nullptr);
    dialogo->deleteLater();
    // Without a save, Ligar mode is set again with the key of a, while the refusal for different
    // networks passes an empty key. The modoEdicao() test leaves the mode alone if it changed
    // while the dialog was open.
    if (!gravado && m_janela.telaMapa() && m_janela.telaMapa()->modoEdicao() == TelaMapa::Ligar)
        m_janela.telaMapa()->definirModoEdicao(TelaMapa::Ligar, a.chave);
}

void LigacoesMapa::abrirModalLigarRedes(const No& a, const No& b)
{
    // Codes below 1 are refused before the permission check, so a pair with code 0 gets the “Sem
    // rede” message whatever the profile.
    if (a.codigo < 1 || b.codigo < 1) {
        if (m_janela.telaMapa())
            m_janela.telaMapa()->definirModoEdicao(TelaMapa::Ligar, QString());
        mostrarStatus(tr("“Sem rede” não é uma rede — não pode ser ligada."), 8000);
        return;
    }
    if (!m_api->sessao().pode(QStringLiteral("redes"), QStringLiteral("editar"))) {
        mostrarStatus(tr("Ligar ou desligar redes é alterar a topologia — seu perfil só visualiza as redes."), 8000);
        return;
    }
    // No heap e com guarda: se a janela for destruída durante o exec, o
    // diálogo vai junto e nada abaixo toca nela.
    QPointer<JanelaPrincipal> viva(&m_janela);
    QPointer<DialogoLigarRedes> dialogo = new DialogoLigarRedes(m_api, a, b, m_janela.tema(), &m_janela);
    QObject::connect(dialogo, &DialogoLigarRedes::redesLigadas, &m_janela, [this] {
        if (m_janela.telaMapa())
            m_janela.telaMapa()->definirModoEdicao(TelaMapa::Navegar, QString());
        mostrarStatus(tr("Redes ligadas."), 6000);
        m_api->buscarMapa();
    });
    const int resultado = dialogo->exec();
    // This object is a member of JanelaPrincipal, so it dies with the window. The test must come
    // before any use of a member, and it reads only the local guard.
    if (!viva)
        return;
    if (dialogo)
        dialogo->deleteLater();
    if (resultado != QDialog::Accepted && m_janela.telaMapa() && m_janela.telaMapa()->modoEdicao() == TelaMapa::Ligar)
        m_janela.telaMapa()->definirModoEdicao(TelaMapa::Ligar, QString());
}

void LigacoesMapa::abrirPropriedadesEnlace(const Enlace& enlace)
{
    auto* dialogo = new DialogoAparenciaEnlace(m_api, m_janela.ultimoMapa(), enlace, m_janela.tema(), &m_janela);
    QObject::connect(dialogo, &DialogoAparenciaEnlace::gravou, &m_janela, [this] {
        m_api->buscarMapa();
        mostrarStatus(tr("Propriedades do enlace salvas."), 5000);
    });
    QObject::connect(dialogo, &DialogoAparenciaEnlace::previa, &m_janela, [this](const Enlace& comoFicaria) {
        if (m_janela.telaMapa())
            m_janela.telaMapa()->aplicarPreviaEnlace(comoFicaria);
    });
    Enlace paraReligar;
    QString ponta;
    // The handler only copies the request into locals, which outlast the dialog. An empty ponta
    // after exec() means that no change of end was asked for.
    QObject::connect(dialogo, &DialogoAparenciaEnlace::religarPedido, &m_janela,
                     [&](const Enlace& e, const QString& p) {
                         paraReligar = e;
                         ponta = p;
                     });
    dialogo->exec();
    // As ligações acima usam variáveis desta função: nada mais chega depois daqui.
    QObject::disconnect(dialogo, nullptr, &m_janela, nullptr);
    dialogo->deleteLater();
    // O religar só começa depois que o diálogo fechou.
    if (!ponta.isEmpty())
        iniciarReligar(paraReligar, ponta);
}

void LigacoesMapa::religarPeloMenu(const Enlace& enlace)
{
    // The monitored device has to stay, so the opposite end leaves. With if_dispositivo 7 and
    // device 7 at the origin, "destino" goes out; with device 7 at the destination, "origem" does.
    // An object with code 7 does not match, because ehObjeto is tested too. If neither end
    // matches, the dialog below asks.
    if (enlace.monitorar && enlace.if_dispositivo >= 1) {
        const No* o = m_janela.ultimoMapa().no(enlace.origem);
        const No* d = m_janela.ultimoMapa().no(enlace.destino);
        if (o && !o->ehObjeto && o->codigo == enlace.if_dispositivo) {
            iniciarReligar(enlace, QStringLiteral("destino"));
            return;
        }
        if (d && !d->ehObjeto && d->codigo == enlace.if_dispositivo) {
            iniciarReligar(enlace, QStringLiteral("origem"));
            return;
        }
    }
    QPointer<JanelaPrincipal> viva(&m_janela);
    QPointer<DialogoReligarEnlace> dialogo =
        new DialogoReligarEnlace(m_janela.ultimoMapa(), enlace, m_janela.tema(), &m_janela);
    const int resultado = dialogo->exec();
    if (!viva)
        return;
    // The chosen end is read before the dialog is scheduled for deletion. A dialog that is already
    // gone gives an empty string, which the last test turns into no action.
    const QString ponta = dialogo ? dialogo->pontaQueSai() : QString();
    if (dialogo)
        dialogo->deleteLater();
    if (resultado == QDialog::Accepted && !ponta.isEmpty())
        iniciarReligar(enlace, ponta);
}

// Any value of qual other than "origem" is treated as "destino". The staying end must be in the
// last map, because its key is handed to the map view; the leaving end is needed only for its
// name, so it may be absent and show as "?".
void LigacoesMapa::iniciarReligar(const Enlace& enlace, const QString& qual)
{
    const bool saiOrigem = qual == QLatin1String("origem");
    const No* fica = m_janela.ultimoMapa().no(saiOrigem ? enlace.destino : enlace.origem);
    if (!fica) {
        mostrarStatus(tr("A outra ponta deste enlace não está no mapa agora — recarregue e tente de novo."), 8000);
        return;
    }
    const No* sai = m_janela.ultimoMapa().no(saiOrigem ? enlace.origem : enlace.destino);
    m_enlaceReligar = enlace;
    m_qualReligar = qual;
    m_nomeQueSai = sai ? sai->nome : QStringLiteral("?");
    // fica points into the window's last map, so the name and key are copied out and the calls
    // below do not depend on that pointer.
    const QString nomeFica = fica->nome;
    const QString chaveFica = fica->chave;
    // Set before the mode change and again after it, so the flag ends up true even if something
    // reached during definirModoReligar calls encerrarReligar().
    m_religando = true;
    if (m_janela.telaMapa())
        m_janela.telaMapa()->definirModoReligar(chaveFica, m_nomeQueSai);
    // O aviso do modo (sem prazo) é substituído por este, que diz quem fica.
    m_religando = true;
    mostrarStatus(tr("Religar: “%1” fica. Clique no equipamento que entra no lugar de “%2” (Esc cancela).")
                      .arg(nomeFica, m_nomeQueSai),
                  0);
}

void LigacoesMapa::concluirReligar(const No& novoDestino)
{
    if (!m_religando)
        return;
    mostrarStatus(tr("Religando…"), 0);
    // Deleting the previous guard drops the enlaceReligado connection of the earlier attempt.
    // Without this, a second try after an error would handle the same signal twice. On the first
    // attempt the pointer is null and delete does nothing.
    delete m_guardaReligar;
    m_guardaReligar = new QObject(&m_janela);
    const int codigo = m_enlaceReligar.codigo;
    // The signal comes from the client and not from this one request, so the handler filters by
    // link code. codigo is captured by value: starting on another link later does not change which
    // answer this connection waits for.
    QObject::connect(m_api, &ClienteApi::enlaceReligado, m_guardaReligar, [this, codigo](int c, int preservadas) {
        if (c != codigo || !m_religando)
            return;
        m_religando = false;
        if (m_janela.telaMapa())
            m_janela.telaMapa()->definirModoEdicao(TelaMapa::Navegar, QString());
        m_api->buscarMapa();
        mostrarStatus(tr("Religado. %n amostra(s) de consumo preservada(s).", nullptr, preservadas), 10000);
    });
    RetornoApi retorno;
    retorno.contexto = m_guardaReligar;
    // An error leaves m_religando on and the stored link and end untouched, so another click can
    // call concluirReligar again with a different node.
    retorno.erro = [this](const QString& m) {
        if (m_religando)
            mostrarStatus(tr("%1 — clique em outro equipamento ou aperte Esc.").arg(m), 12000);
    };
    m_api->religarEnlace(codigo, m_qualReligar, novoDestino.ehObjeto, novoDestino.codigo, retorno);
}

void LigacoesMapa::excluirEnlace(const Enlace& enlace)
{
    if (enlace.ehRede) {
        if (!m_api->sessao().pode(QStringLiteral("redes"), QStringLiteral("editar"))) {
            mostrarStatus(tr("Ligar ou desligar redes é alterar a topologia — seu perfil só visualiza as redes."), 8000);
            return;
        }
        // Turns a network key into a name: "rede:5" loses its prefix, "5" is parsed and the
        // network with code 5 is looked up. "rede:x" fails to parse and leaves ok false, so the
        // result is "?", as it is for a code that is not in the map.
        auto nomeDaRede = [this](const QString& chave) {
            const QString prefixo = QStringLiteral("rede:");
            if (chave.startsWith(prefixo)) {
                bool ok = false;
                const int codigo = chave.mid(prefixo.size()).toInt(&ok);
                for (const Rede& r : m_janela.ultimoMapa().redes) {
                    if (ok && r.codigo == codigo)
                        return r.nome;
                }
            }
            return QStringLiteral("?");
        };
        if (!confirmarExclusaoNoMapa(&m_janela, tr("Excluir enlace de rede"),
                                     tr("Remover a ligação entre “%1” e “%2”?")
                                         .arg(nomeDaRede(enlace.origem), nomeDaRede(enlace.destino)),
                                     tr("Excluir")))
            return;
        m_api->enviarApp(QStringLiteral("/rede_conexao_excluir.php"), QJsonObject{{QStringLiteral("codigo"), enlace.codigo}},
                         [this](const QJsonObject&) {
                             mostrarStatus(tr("Conexão entre redes excluída."), 6000);
                             m_api->buscarMapa();
                         },
                         tr("excluir a conexão entre redes"));
        return;
    }
    const No* o = m_janela.ultimoMapa().no(enlace.origem);
    const No* d = m_janela.ultimoMapa().no(enlace.destino);
    const QString pontas = tr("“%1” ⇆ “%2”").arg(o ? o->nome : QStringLiteral("?"), d ? d->nome : QStringLiteral("?"));
    // Starts as the raw value, so a type that is not in the catalogue still appears in the
    // question; a match swaps it for its label.
    QString tipo = enlace.tipo;
    for (const auto& [rotulo, valor] : m_api->catalogos().tipos_enlace) {
        if (valor == enlace.tipo) {
            tipo = rotulo;
            break;
        }
    }
    QString alerta;
    if (enlace.monitorar)
        alerta = tr(" Ele monitora %1 e TODO o histórico de consumo dele será apagado — isso não tem volta.")
                     .arg(enlace.if_nome.isEmpty() ? tr("uma interface") : tr("“%1”").arg(enlace.if_nome));
    // alerta is empty for a link that is not monitored, so %3 disappears; otherwise its leading
    // space separates it from the question. The three texts go in through a single arg() call, so
    // a name containing "%2" is not taken for a placeholder.
    if (!confirmarExclusaoNoMapa(&m_janela, tr("Excluir enlace"),
                                 tr("Deseja mesmo excluir o enlace %1 (%2)?%3").arg(pontas, tipo, alerta), tr("Excluir")))
        return;
    m_api->excluirEnlace(enlace.codigo, RetornoApi());
}

}
