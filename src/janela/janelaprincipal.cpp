#include "janela/janelaprincipal.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QDialog>
#include <QVBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "administracao/telaadministracao.h"
#include "cadastros/janelasala.h"
#include "cadastros/telacadastros.h"
#include "comunicacao/telacomunicacao.h"
#include "ficha/janelaconsumo.h"
#include "janela/barramapa.h"
#include "janela/dialogosobre.h"
#include "janela/layoutfluxo.h"
#include "dialogos/dialogoaparenciaenlace.h"
#include "dialogos/dialogoaparenciano.h"
#include "dialogos/dialogoaparenciarede.h"
#include "dialogos/dialogocomando.h"
#include "dialogos/dialogoenlace.h"
#include "dialogos/dialogoligarredes.h"
#include "dialogos/dialogoreligarenlace.h"
#include "dialogos/dialogograficosanimacoes.h"
#include "mapa/estadorede.h"
#include "mapa/geometriamapa.h"
#include "nucleo/auxiliares.h"
#include "mapa/telamapa.h"
#include "nucleo/clienteapi.h"
#include "nucleo/dialogologin.h"
#include "nucleo/leitores.h"
#include "nucleo/leituras.h"
#include "nucleo/versaoprograma.h"
#include "painel/telapainel.h"
#include "painel/telaservidor.h"

namespace zarn {

bool confirmarExclusaoNoMapa(QWidget* pai, const QString& titulo, const QString& texto, const QString& rotuloBotao)
{
    QMessageBox caixa(QMessageBox::Warning, titulo, texto, QMessageBox::NoButton, pai);
    caixa.setObjectName(QStringLiteral("confirmacaoExclusao"));
    caixa.setTextFormat(Qt::PlainText);
    QPushButton* cancelar = caixa.addButton(QObject::tr("Cancelar"), QMessageBox::RejectRole);
    QPushButton* destruir = caixa.addButton(rotuloBotao, QMessageBox::DestructiveRole);
    caixa.setDefaultButton(cancelar);
    caixa.setEscapeButton(cancelar);
    caixa.exec();
    return caixa.clickedButton() == destruir;
}

JanelaPrincipal::JanelaPrincipal(ClienteApi* api, QWidget* parent)
    : QMainWindow(parent), m_api(api), m_tema(Tema::claro())
{
    const Sessao& s = m_api->sessao();
    const QString versao = QString::fromLatin1(VERSAO_PROGRAMA);
    if (s.permissao == QLatin1String("ADMINISTRADOR"))
        setWindowTitle(tr("%1 (%2) · versão %3 — Tavrin").arg(s.nome, s.permissao, versao));
    else
        setWindowTitle(tr("%1 · versão %2 — Tavrin").arg(s.nome, versao));
    resize(1280, 800);

    m_tema = Tema::porNome(QSettings().value(QStringLiteral("tema"), QStringLiteral("claro")).toString());

    m_abas = new QTabWidget(this);
    setCentralWidget(m_abas);

    montarAbas();
    montarBarraGlobal();
    aplicarTema();
    carregarTemaDaConta();
    conectarApi();

    m_consulta.setInterval(5000);
    connect(&m_consulta, &QTimer::timeout, this, &JanelaPrincipal::tiqueDaConsulta);
    m_consulta.start();

    m_api->buscarMapa();
    m_api->buscarEstado();
    if (s.permissao == QLatin1String("ADMINISTRADOR"))
        conferirAvisoAtualizacao();
    m_api->buscarInventario(false, RetornoApi());
}

JanelaPrincipal::~JanelaPrincipal()
{
    // O mapa sai primeiro, enquanto a janela ainda está inteira: o que ele
    // avisar ao morrer (posições pendentes) ainda chega ao servidor.
    delete m_telaMapa;
    m_telaMapa = nullptr;
    // Os filhos morrem depois dos membros; daqui em diante nenhum sinal deles
    // pode chegar aos registros e cópias já destruídos.
    for (QObject* filho : findChildren<QObject*>())
        disconnect(filho, nullptr, this, nullptr);
    disconnect(m_api, nullptr, this, nullptr);
}

void JanelaPrincipal::mostrarStatus(const QString& texto, int ms)
{
    statusBar()->showMessage(texto, ms);
}

void JanelaPrincipal::conectarApi()
{
    connect(m_api, &ClienteApi::mapaRecebido, this, &JanelaPrincipal::aoReceberMapa);
    connect(m_api, &ClienteApi::estadoRecebido, this, &JanelaPrincipal::aoReceberEstado);
    connect(m_api, &ClienteApi::inventarioRecebido, this, &JanelaPrincipal::aoReceberInventario);
    connect(m_api, &ClienteApi::falhou, this, &JanelaPrincipal::aoFalhar);
    connect(m_api, &ClienteApi::prefsMapaSalvas, this, [this](const PrefsMapa& prefs) {
        if (m_telaMapa)
            m_telaMapa->definirPrefs(prefs);
        mostrarStatus(tr("Aparência do mapa salva (vale para o sistema todo)."), 6000);
    });
    connect(m_api, &ClienteApi::enlaceExcluido, this, [this](int, int amostrasApagadas) {
        m_api->buscarMapa();
        if (amostrasApagadas < 1)
            mostrarStatus(tr("Enlace excluído."), 12000);
        else
            mostrarStatus(tr("Enlace excluído — %1 amostra(s) de consumo foram apagadas com ele.").arg(amostrasApagadas),
                          12000);
    });
    connect(m_api, &ClienteApi::enlaceReligado, this, [this](int, int) {
        m_api->buscarMapa();
        mostrarStatus(tr("Ponta trocada — o histórico de consumo foi preservado."), 10000);
    });
    connect(m_api, &ClienteApi::sessaoExpirou, this, &JanelaPrincipal::sessaoExpirada);
    connect(m_api, &ClienteApi::gravou, this, [this](bool ok, const QString& oQue, const QString& erro) {
        if (ok)
            mostrarStatus(tr("%1: salvo.").arg(oQue), 6000);
        else
            mostrarStatus(tr("%1: %2").arg(oQue, erro), 6000);
    });
}

// --- Abas ---------------------------------------------------------------

void JanelaPrincipal::montarAbas()
{
    const Sessao& s = m_api->sessao();
    const bool soOlha = s.permissao == QLatin1String("VISITANTE") || s.permissao == QLatin1String("SOMENTE_LEITURA");
    if (s.pode(QStringLiteral("dispositivos"), QStringLiteral("ver")) && !soOlha)
        montarAbaDashboard();
    if (s.pode(QStringLiteral("mapa"), QStringLiteral("ver")))
        montarAbaMapa();
    montarAbasCadastros();
    montarTelaComunicacao();
    montarAbaConfiguracoes();
    if (s.pode(QStringLiteral("servidor"), QStringLiteral("ver")))
        montarAbaServidor();

    connect(m_abas, &QTabWidget::currentChanged, this, [this](int) { aoTrocarDeAba(); });
    QTimer::singleShot(0, this, [this] {
        QWidget* atual = m_abas->currentWidget();
        if (atual && atual != m_painel && atual != m_paginaMapa)
            aoTrocarDeAba();
    });
}

void JanelaPrincipal::montarAbaDashboard()
{
    m_painel = new TelaPainel(m_api, this);
    connect(m_painel, &TelaPainel::dispositivoAberto, this, &JanelaPrincipal::abrirFicha);
    m_abas->addTab(m_painel, tr("Dashboard"));
    m_painel->recarregar();
}

void JanelaPrincipal::montarAbasCadastros()
{
    const Sessao& s = m_api->sessao();
    m_cadastros = new TelaCadastros(m_api, this);
    m_cadastros->hide();
    connect(m_cadastros, &TelaCadastros::aviso, this, [this](const QString& t) { mostrarStatus(t, 6000); });
    connect(m_cadastros, &TelaCadastros::cadastroMudou, this, [this] {
        m_api->buscarMapa();
        if (m_painel)
            m_painel->recarregar();
    });
    connect(m_cadastros, &TelaCadastros::verNoMapa, this, &JanelaPrincipal::verRedeNoMapa);
    connect(m_cadastros, &TelaCadastros::abrirFichaPedida, this, &JanelaPrincipal::abrirFicha);
    connect(m_cadastros, &TelaCadastros::abrirPlantaPedida, this, &JanelaPrincipal::abrirPlantaSala);
    connect(m_cadastros, &TelaCadastros::abrirHierarquiaPedida, this, [this] {
        if (m_abas->indexOf(m_cadastros->paginaHierarquia) >= 0)
            m_abas->setCurrentWidget(m_cadastros->paginaHierarquia);
    });
    const bool hierarquia = s.pode(QStringLiteral("hierarquia"), QStringLiteral("ver"));
    if (hierarquia) {
        m_abas->addTab(m_cadastros->paginaHierarquia, tr("Hierarquia"));
        m_abas->addTab(m_cadastros->paginaCidades, tr("Cidades"));
    }
    if (s.pode(QStringLiteral("dispositivos"), QStringLiteral("ver")))
        m_abas->addTab(m_cadastros->paginaDispositivos, tr("Dispositivos"));
    if (s.pode(QStringLiteral("mapa"), QStringLiteral("ver")))
        m_abas->addTab(m_cadastros->paginaObjetos, tr("Objetos"));
    if (s.pode(QStringLiteral("redes"), QStringLiteral("ver")))
        m_abas->addTab(m_cadastros->paginaRedes, tr("Redes"));
}

void JanelaPrincipal::montarTelaComunicacao()
{
    m_comunicacao = new TelaComunicacao(m_api, this);
    m_comunicacao->hide();
    connect(m_comunicacao, &TelaComunicacao::aviso, this, [this](const QString& t) { mostrarStatus(t, 6000); });
}

void JanelaPrincipal::montarAbaConfiguracoes()
{
    const Sessao& s = m_api->sessao();
    m_administracao = new TelaAdministracao(m_api, this);
    connect(m_administracao, &TelaAdministracao::aviso, this, [this](const QString& t) { mostrarStatus(t, 6000); });
    if (m_comunicacao) {
        if (s.pode(QStringLiteral("whatsapp"), QStringLiteral("ver")))
            m_administracao->acrescentarPagina(m_comunicacao->paginaWhatsapp(), tr("WhatsApp"));
        if (s.pode(QStringLiteral("emails"), QStringLiteral("ver")))
            m_administracao->acrescentarPagina(m_comunicacao->paginaEmail(), tr("E-mails"));
    }
    m_administracao->acrescentarPaginaMinhaSenha();
    m_abas->addTab(m_administracao, tr("Configurações"));
}

void JanelaPrincipal::montarAbaServidor()
{
    m_servidor = new TelaServidor(m_api, this);
    connect(m_servidor, &TelaServidor::aviso, this, [this](const QString& t) { mostrarStatus(t, 6000); });
    m_abas->addTab(m_servidor, tr("Servidor"));
}

void JanelaPrincipal::verRedeNoMapa(int redeCodigo)
{
    if (!m_paginaMapa) {
        mostrarStatus(tr("Seu perfil não vê o mapa."), 6000);
        return;
    }
    m_abas->setCurrentWidget(m_paginaMapa);
    const int i = m_comboRedes ? m_comboRedes->findData(redeCodigo) : -1;
    if (i >= 0)
        m_comboRedes->setCurrentIndex(i);
}

void JanelaPrincipal::aoTrocarDeAba()
{
    QWidget* atual = m_abas->currentWidget();
    if (!atual || !m_cadastros)
        return;
    if (atual == m_cadastros->paginaHierarquia) {
        m_cadastros->atualizarHierarquia();
    } else if (atual == m_cadastros->paginaCidades) {
        m_cadastros->atualizarCidades();
    } else if (atual == m_cadastros->paginaDispositivos) {
        m_cadastros->atualizarDispositivos();
    } else if (atual == m_cadastros->paginaObjetos) {
        m_cadastros->atualizarObjetos();
    } else if (atual == m_cadastros->paginaRedes) {
        m_cadastros->atualizarRedes();
    } else if (atual == m_administracao) {
        m_administracao->atualizar();
        if (m_comunicacao)
            m_comunicacao->atualizar();
    } else if (m_painel && atual == m_painel) {
        m_painel->recarregar();
    } else if (m_paginaMapa && atual == m_paginaMapa && !m_mapaJaMostrado) {
        m_mapaJaMostrado = true;
        m_telaMapa->restaurarOuEnquadrar();
    }
}

// --- Barra "Principal" --------------------------------------------------

void JanelaPrincipal::montarBarraGlobal()
{
    const Sessao& s = m_api->sessao();
    m_barraGlobal = addToolBar(tr("Principal"));
    m_barraGlobal->setMovable(false);

    QAction* atualizar = m_barraGlobal->addAction(tr("Atualizar agora"));
    connect(atualizar, &QAction::triggered, this, [this] {
        m_api->buscarMapa();
        m_api->buscarEstado();
        aoTrocarDeAba();
    });

    auto* mola = new QWidget(m_barraGlobal);
    mola->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_barraGlobal->addWidget(mola);

    QAction* sobre = m_barraGlobal->addAction(tr("Sobre"));
    sobre->setToolTip(tr("Quem desenvolveu o sistema"));
    connect(sobre, &QAction::triggered, this, [this] {
        DialogoSobre dialogo(m_api, this);
        dialogo.exec();
    });

    m_botaoTema = new QToolButton(m_barraGlobal);
    m_botaoTema->setText(tr("Tema"));
    m_botaoTema->setToolTip(tr("Tema da interface (fica gravado na sua conta)"));
    m_botaoTema->setPopupMode(QToolButton::InstantPopup);
    auto* menuTema = new QMenu(m_botaoTema);
    m_grupoTemas = new QActionGroup(menuTema);
    m_grupoTemas->setExclusive(true);
    for (const auto& [id, nome] : Tema::disponiveis()) {
        QAction* a = menuTema->addAction(nome);
        a->setCheckable(true);
        a->setData(id);
        a->setChecked(id == m_tema.nome);
        m_grupoTemas->addAction(a);
        connect(a, &QAction::triggered, this, [this, id = id] { aplicarTemaPorNome(id, true); });
    }
    m_botaoTema->setMenu(menuTema);
    m_barraGlobal->addWidget(m_botaoTema);

    const bool admin = s.permissao == QLatin1String("ADMINISTRADOR");
    QAction* usuario = m_barraGlobal->addAction(admin ? tr("%1 (%2)").arg(s.nome, s.permissao) : s.nome);
    usuario->setToolTip(tr("Trocar a minha senha"));
    connect(usuario, &QAction::triggered, this, [this] {
        if (m_administracao && m_abas->indexOf(m_administracao) >= 0) {
            m_abas->setCurrentWidget(m_administracao);
            m_administracao->mostrarMinhaSenha();
        }
    });

    QAction* sair = m_barraGlobal->addAction(tr("Sair"));
    connect(sair, &QAction::triggered, this, &JanelaPrincipal::sairDoPrograma);

    m_resumo = new QLabel(this);
    m_resumo->setObjectName(QStringLiteral("suave"));
    m_resumo->setTextFormat(Qt::PlainText);
    statusBar()->addPermanentWidget(m_resumo, 0);

    const QDateTime modificado = QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
    const QString quando = modificado.isValid() ? modificado.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                                                : tr("desconhecida");
    mostrarStatus(tr("Conectado a %1 · este programa é a versão de %2").arg(m_api->servidor(), quando), 12000);
}

void JanelaPrincipal::sairDoPrograma()
{
    const auto resposta = QMessageBox::question(this, tr("Sair"), tr("Encerrar a sessão e fechar o programa?"),
                                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (resposta != QMessageBox::Yes)
        return;
    m_consulta.stop();
    DialogoLogin::esquecerSessaoGuardada();
    QPointer<JanelaPrincipal> janela(this);
    m_api->sair([janela] {
        if (janela)
            janela->close();
    });
}

void JanelaPrincipal::sessaoExpirada()
{
    m_consulta.stop();
    DialogoLogin::esquecerSessaoGuardada();
    QMessageBox caixa(QMessageBox::Warning, tr("Sessão"),
                      tr("A sessão expirou ou o acesso foi revogado. O programa vai fechar; abra de novo para entrar."),
                      QMessageBox::Ok, this);
    caixa.setObjectName(QStringLiteral("sessaoExpirou"));
    caixa.setDefaultButton(static_cast<QPushButton*>(nullptr));
    caixa.exec();
    close();
}

void JanelaPrincipal::tiqueDaConsulta()
{
    m_api->buscarEstado();
    m_tiques = (m_tiques + 1) % 3;
    if (m_tiques == 0 && m_painel && m_abas->currentWidget() == m_painel)
        m_painel->recarregar();
}

// --- Temas ----------------------------------------------------------------

void JanelaPrincipal::carregarTemaDaConta()
{
    m_api->buscarApp(QStringLiteral("/tema.php"), [this](const QJsonObject& r) {
        const QString t = lerTexto(r.value(QStringLiteral("tema")));
        if (t.isEmpty())
            return;
        if (Tema::porNome(t).nome != m_tema.nome)
            aplicarTemaPorNome(t, false);
        else
            QSettings().setValue(QStringLiteral("tema"), m_tema.nome);
    }, tr("carregar o tema da sua conta"), this);
}

void JanelaPrincipal::aplicarTemaPorNome(const QString& nome, bool salvarNaConta)
{
    m_tema = Tema::porNome(nome);
    QSettings().setValue(QStringLiteral("tema"), m_tema.nome);
    if (m_grupoTemas) {
        for (QAction* a : m_grupoTemas->actions()) {
            const bool antes = a->blockSignals(true);
            a->setChecked(a->data().toString() == m_tema.nome);
            a->blockSignals(antes);
        }
    }
    aplicarTema();
    if (salvarNaConta) {
        m_api->enviarApp(QStringLiteral("/tema.php"), QJsonObject{{QStringLiteral("tema"), m_tema.nome}},
                         [this](const QJsonObject&) {
                             mostrarStatus(tr("Tema salvo na sua conta — vale também no site e no celular."), 6000);
                         },
                         tr("salvar o tema na sua conta"), this);
    }
}

void JanelaPrincipal::aplicarTema()
{
    alinharAparenciaDoSistema(m_tema);
    qApp->setStyleSheet(m_tema.folhaDeEstilo());
    if (m_telaMapa)
        m_telaMapa->definirTema(m_tema);
    if (m_painel)
        m_painel->definirTema(m_tema);
    for (FichaDispositivo* f : std::as_const(m_fichasAbertas)) {
        if (f)
            f->definirTema(m_tema);
    }
    if (m_cadastros)
        m_cadastros->definirTema(m_tema);
    if (m_administracao)
        m_administracao->definirTema(m_tema);
    if (m_servidor)
        m_servidor->definirTema(m_tema);
    if (m_comunicacao)
        m_comunicacao->definirTema(m_tema);
    for (JanelaConsumo* c : std::as_const(m_consumosAbertos)) {
        if (c)
            c->definirTema(m_tema);
    }
    for (JanelaSala* j : std::as_const(m_salasAbertas)) {
        if (j)
            j->definirTema(m_tema);
    }
    uniformizarBotoesDaBarra();
}

// --- Respostas do servidor ----------------------------------------------

void JanelaPrincipal::aoReceberMapa(const Mapa& mapa)
{
    m_mapa = mapa;
    if (m_cadastros)
        m_cadastros->mapa = mapa;
    if (!m_telaMapa)
        return;
    m_telaMapa->definirDireitos(mapa.criar, mapa.excluir, mapa.proprios, mapa.criar_objeto, mapa.objetos_proprios);
    m_telaMapa->definirPrefs(m_api->prefsMapa());
    atualizarComboRedes(mapa);
    m_telaMapa->definirMapa(mapa);
    bool ok = false;
    const int vista = m_comboRedes ? m_comboRedes->currentData().toInt(&ok) : 0;
    m_telaMapa->definirVista(ok ? vista : TelaMapa::VISTA_PADRAO);
    atualizarBarraParaVista();
    atualizarResumo();
}

void JanelaPrincipal::aoReceberEstado(const QHash<QString, Estado>& porNo, const QHash<int, Enlace>& porEnlace)
{
    if (m_telaMapa)
        m_telaMapa->aplicarEstado(porNo, porEnlace);
    m_estado = porNo;
    for (auto it = m_fichasAbertas.cbegin(); it != m_fichasAbertas.cend(); ++it) {
        const auto e = porNo.constFind(QString::number(it.key()));
        if (it.value() && e != porNo.cend())
            it.value()->aplicarEstado(*e);
    }
    atualizarResumo();
    pintarStatusDoCombo();
    if (m_cadastros)
        m_cadastros->aplicarEstado(porNo);
}

void JanelaPrincipal::aoReceberInventario(const QList<DispositivoCadastro>& lista)
{
    mostrarStatus(tr("%1 dispositivo(s) no inventário.").arg(lista.size()), 5000);
}

void JanelaPrincipal::aoFalhar(const QString& mensagem)
{
    mostrarStatus(mensagem, 10000);
}

void JanelaPrincipal::atualizarResumo()
{
    if (!m_resumo)
        return;
    if (m_telaMapa && m_telaMapa->redeAtual() != TelaMapa::VISTA_REDES) {
        const ContagemEstados c = contarEstadosDaRede(m_mapa, m_estado, redeDosDispositivos(m_telaMapa->redeAtual()));
        m_resumo->setText(tr("%1 online · %2 offline · %3 sem dado").arg(c.online).arg(c.offline).arg(c.semDado));
        return;
    }
    m_resumo->setText(tr("%1 rede(s) · %2 dispositivo(s)").arg(m_mapa.redes.size()).arg(contarDispositivos(m_mapa)));
}

void JanelaPrincipal::conferirAvisoAtualizacao()
{
    m_api->buscarApp(QStringLiteral("/atualizacoes.php"), [this](const QJsonObject& r) {
        const QJsonObject a = lerObjeto(r.value(QStringLiteral("atualizacoes")));
        const QString v = lerTexto(a.value(QStringLiteral("versao_disponivel")));
        if (v.isEmpty())
            return;
        QStringList linhas;
        for (const QJsonValue& m : lerArray(a.value(QStringLiteral("mudancas")))) {
            const QString t = lerTexto(m).trimmed();
            if (!t.isEmpty())
                linhas << QStringLiteral("• ") + t;
        }
        // Os dois campos entram de uma vez: um "%2" na versão não é trocado.
        const QString texto = linhas.isEmpty()
            ? tr("Há uma atualização disponível (versão %1).\n\nVeja em Administração → Atualizações.").arg(v)
            : tr("Há uma atualização disponível (versão %1).\n\nO que muda:\n%2\n\nVeja em Administração → Atualizações.")
                  .arg(v, linhas.join(QLatin1Char('\n')));
        QMessageBox caixa(QMessageBox::Information, tr("Atualização disponível"), texto, QMessageBox::Ok, this);
        caixa.setObjectName(QStringLiteral("avisoAtualizacao"));
        caixa.setTextFormat(Qt::PlainText);
        caixa.exec();
    }, tr("verificando atualizações"), this, [](const QString&) {});
}

// --- Janelas avulsas ----------------------------------------------------

void JanelaPrincipal::abrirFicha(int codigo, const QString& nome)
{
    if (FichaDispositivo* aberta = m_fichasAbertas.value(codigo)) {
        aberta->raise();
        aberta->activateWindow();
        return;
    }
    const QString chave = QString::number(codigo);
    No no;
    if (const No* doMapa = m_mapa.no(chave)) {
        no = *doMapa;
    } else {
        no.codigo = codigo;
        no.nome = nome;
        no.chave = chave;
    }
    auto* ficha = new FichaDispositivo(m_api, no, m_tema, this);
    m_fichasAbertas.insert(codigo, ficha);
    connect(ficha, &QObject::destroyed, this, [this, codigo, ficha] {
        if (m_fichasAbertas.value(codigo) == ficha)
            m_fichasAbertas.remove(codigo);
    });
    const auto e = m_estado.constFind(chave);
    if (e != m_estado.cend())
        ficha->aplicarEstado(*e);
    ficha->show();
}

void JanelaPrincipal::abrirFichaNaAba(const No& no, FichaDispositivo::Aba aba)
{
    abrirFicha(no.codigo, no.nome);
    if (FichaDispositivo* f = m_fichasAbertas.value(no.codigo))
        f->mostrarAba(aba);
}

void JanelaPrincipal::abrirPlantaSala(int sala, const QString& nome)
{
    if (JanelaSala* aberta = m_salasAbertas.value(sala)) {
        aberta->raise();
        aberta->activateWindow();
        return;
    }
    auto* janela = new JanelaSala(m_api, sala, nome, m_tema, this);
    m_salasAbertas.insert(sala, janela);
    connect(janela, &QObject::destroyed, this, [this, sala, janela] {
        if (m_salasAbertas.value(sala) == janela)
            m_salasAbertas.remove(sala);
    });
    connect(janela, &JanelaSala::aviso, this, [this](const QString& t) { mostrarStatus(t, 6000); });
    connect(janela, &JanelaSala::dispositivoAberto, this, &JanelaPrincipal::abrirFicha);
    janela->show();
}

void JanelaPrincipal::abrirConsumo(const Enlace& enlace)
{
    if (JanelaConsumo* aberta = m_consumosAbertos.value(enlace.codigo)) {
        aberta->raise();
        aberta->activateWindow();
        return;
    }
    const No* a = m_mapa.no(enlace.origem);
    const No* b = m_mapa.no(enlace.destino);
    const QString titulo = tr("%1 ⇆ %2 (%3)")
                               .arg(a ? a->nome : QStringLiteral("?"), b ? b->nome : QStringLiteral("?"),
                                    enlace.if_nome.isEmpty() ? enlace.tipo : enlace.if_nome);
    auto* janela = new JanelaConsumo(m_api, enlace, titulo, m_tema, this);
    const int codigo = enlace.codigo;
    m_consumosAbertos.insert(codigo, janela);
    connect(janela, &QObject::destroyed, this, [this, codigo, janela] {
        if (m_consumosAbertos.value(codigo) == janela)
            m_consumosAbertos.remove(codigo);
    });
    janela->show();
}

void JanelaPrincipal::abrirConfiguracao(const QString& titulo)
{
    if (!m_administracao) {
        mostrarStatus(tr("Seu perfil não vê essa configuração."), 6000);
        return;
    }
    m_abas->setCurrentWidget(m_administracao);
    m_administracao->irParaSubAba(titulo);
}

// --- Tela cheia e teclado -------------------------------------------------

void JanelaPrincipal::alternarTelaCheia(bool ligar)
{
    if (ligar == m_telaCheia)
        return;
    m_telaCheia = ligar;
    if (ligar) {
        m_estadoAntesDaTelaCheia = windowState() & ~Qt::WindowFullScreen;
        if (m_paginaMapa)
            m_abas->setCurrentWidget(m_paginaMapa);
        m_abas->tabBar()->hide();
        if (m_barraGlobal)
            m_barraGlobal->hide();
        showFullScreen();
        mostrarStatus(tr("Tela cheia: só o mapa. Esc ou o botão “Tela cheia” volta."), 8000);
    } else {
        m_abas->tabBar()->show();
        if (m_barraGlobal)
            m_barraGlobal->show();
        setWindowState(m_estadoAntesDaTelaCheia);
        show();
    }
    if (m_barraMapa)
        m_barraMapa->marcarTelaCheia(ligar);
}

bool JanelaPrincipal::eventFilter(QObject* watched, QEvent* event)
{
    if (m_telaMapa && watched == m_telaMapa && m_telaCheia && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        alternarTelaCheia(false);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void JanelaPrincipal::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_telaCheia) {
        alternarTelaCheia(false);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void JanelaPrincipal::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !m_telaCheia || (windowState() & Qt::WindowFullScreen))
        return;
    m_telaCheia = false;
    m_abas->tabBar()->show();
    if (m_barraGlobal)
        m_barraGlobal->show();
    if (m_barraMapa)
        m_barraMapa->marcarTelaCheia(false);
}

// --- Direitos sobre o mapa -----------------------------------------------

bool JanelaPrincipal::podeDesenharNo(const No& no) const
{
    if (m_api->sessao().pode(QStringLiteral("mapa"), QStringLiteral("editar")))
        return true;
    if (no.ehRede)
        return false;
    if (no.ehObjeto)
        return m_mapa.objetos_proprios.contains(no.codigo);
    return m_mapa.proprios.contains(no.codigo);
}

bool JanelaPrincipal::podeExcluirNo(const No& no) const
{
    const Sessao& s = m_api->sessao();
    if (no.ehRede)
        return false;
    if (no.ehObjeto)
        return s.pode(QStringLiteral("mapa"), QStringLiteral("editar")) || m_mapa.objetos_proprios.contains(no.codigo);
    if (s.pode(QStringLiteral("dispositivos"), QStringLiteral("excluir")))
        return true;
    if (!m_mapa.excluir)
        return false;
    return !m_mapa.protegidos.contains(no.codigo);
}

QString JanelaPrincipal::motivoExcluirNo(const No& no) const
{
    if (podeExcluirNo(no))
        return QString();
    if (no.ehObjeto) {
        return m_mapa.criar_objeto
            ? QObject::tr("Este objeto foi criado por outra pessoa — só o autor ou um administrador pode alterá-lo ou excluí-lo.")
            : QObject::tr("Só administrador exclui itens do mapa.");
    }
    return m_mapa.excluir
        ? QObject::tr("Este dispositivo foi cadastrado por um administrador — só um administrador pode excluí-lo.")
        : QObject::tr("Só administrador exclui itens do mapa.");
}

bool JanelaPrincipal::podeMexerEnlace(const Enlace& enlace) const
{
    if (m_api->sessao().pode(QStringLiteral("mapa"), QStringLiteral("editar")))
        return true;
    if (enlace.ehRede)
        return false;
    const No* a = m_mapa.no(enlace.origem);
    const No* b = m_mapa.no(enlace.destino);
    return (a && podeDesenharNo(*a)) || (b && podeDesenharNo(*b));
}


// --- Aba do mapa ----------------------------------------------------------

void JanelaPrincipal::montarAbaMapa()
{
    const Sessao& s = m_api->sessao();
    m_telaMapa = new TelaMapa(this);
    m_telaMapa->installEventFilter(this);
    m_telaMapa->podeEditarMapa = s.pode(QStringLiteral("mapa"), QStringLiteral("editar"));
    m_telaMapa->podeEditarRedes = s.pode(QStringLiteral("redes"), QStringLiteral("editar"));
    m_telaMapa->definirEscopoVista(QStringLiteral("%1|%2").arg(m_api->servidor()).arg(s.codigo));

    connect(m_telaMapa, &TelaMapa::noMovido, this, &JanelaPrincipal::aoMoverNo);
    connect(m_telaMapa, &TelaMapa::aviso, this, [this](const QString& t) { mostrarStatus(t, 5000); });
    connect(m_telaMapa, &TelaMapa::menuNoPedido, this, [this](const No& no, QPoint onde) { menuDoNo(no, onde); });
    connect(m_telaMapa, &TelaMapa::redeMovida, this, [this](int codigo, int x, int y) {
        if (m_api->sessao().pode(QStringLiteral("redes"), QStringLiteral("editar")))
            m_api->salvarPosicaoRede(codigo, x, y);
        else
            mostrarStatus(tr("Ligar ou desligar redes é alterar a topologia — seu perfil só visualiza as redes."), 8000);
    });
    connect(m_telaMapa, &TelaMapa::redeAberta, this, [this](int redeCodigo) {
        const int i = m_comboRedes ? m_comboRedes->findData(redeCodigo) : -1;
        if (i >= 0)
            m_comboRedes->setCurrentIndex(i);
    });
    connect(m_telaMapa, &TelaMapa::menuEnlacePedido, this,
            [this](const Enlace& e, QPoint onde) { menuDoEnlace(e, onde); });
    connect(m_telaMapa, &TelaMapa::menuFundoPedido, this,
            [this](const QPointF& mundo, QPoint onde) { menuDoFundo(mundo, onde); });
    connect(m_telaMapa, &TelaMapa::menuSelecaoPedido, this,
            [this](const No& no, int quantidade, QPoint onde) { menuDaSelecao(no, quantidade, onde); });
    connect(m_telaMapa, &TelaMapa::exclusaoPedida, this, &JanelaPrincipal::excluirSelecionados);
    connect(m_telaMapa, &TelaMapa::selecaoMudou, this, &JanelaPrincipal::aoMudarSelecao);
    connect(m_telaMapa, &TelaMapa::noAberto, this, &JanelaPrincipal::aoAbrirNo);
    connect(m_telaMapa, &TelaMapa::consumoHintPedido, this, &JanelaPrincipal::buscarConsumoHint);
    connect(m_telaMapa, &TelaMapa::enlaceAberto, this, &JanelaPrincipal::aoAbrirEnlace);

    m_paginaMapa = new QWidget(this);
    auto* caixa = new QVBoxLayout(m_paginaMapa);
    caixa->setContentsMargins(0, 0, 0, 0);
    caixa->setSpacing(0);
    m_barraMapa = new BarraMapa(m_api, m_telaMapa, m_paginaMapa);
    m_comboRedes = m_barraMapa->comboRedes();
    connect(m_barraMapa, &BarraMapa::redeTrocada, this, &JanelaPrincipal::aoTrocarRede);
    connect(m_barraMapa, &BarraMapa::telaCheiaPedida, this, &JanelaPrincipal::alternarTelaCheia);
    connect(m_barraMapa, &BarraMapa::modoMoverMudou, this, [this](bool ligado) {
        mostrarStatus(ligado ? tr("Modo Mover: arraste o fundo para deslocar o mapa (desligue para voltar a selecionar vários).")
                             : tr("Arrastar o fundo agora SELECIONA vários itens (retângulo)."),
                      6000);
    });
    connect(m_barraMapa, &BarraMapa::aparenciaPedida, this, &JanelaPrincipal::abrirAparenciaMapa);
    connect(m_barraMapa, &BarraMapa::configuracaoPedida, this, &JanelaPrincipal::abrirConfiguracao);
    connect(m_telaMapa, &TelaMapa::modoEdicaoMudou, this, &JanelaPrincipal::aoMudarModoEdicao);
    connect(m_telaMapa, &TelaMapa::insercaoPedida, this, &JanelaPrincipal::criarNoEm);
    connect(m_telaMapa, &TelaMapa::ligacaoPedida, this, &JanelaPrincipal::aoPedirLigacao);
    connect(m_telaMapa, &TelaMapa::exclusaoNoPedida, this, &JanelaPrincipal::excluirNoDoMapa);
    connect(m_telaMapa, &TelaMapa::exclusaoEnlacePedida, this, &JanelaPrincipal::aoPedirExclusaoEnlace);
    connect(m_telaMapa, &TelaMapa::religacaoPedida, this, &JanelaPrincipal::concluirReligar);
    atualizarBarraParaVista();
    caixa->addWidget(m_barraMapa, 0);
    caixa->addWidget(m_telaMapa, 1);

    m_ajudaMapa = new QLabel(m_paginaMapa);
    m_ajudaMapa->setObjectName(QStringLiteral("suave"));
    m_ajudaMapa->setWordWrap(true);
    m_ajudaMapa->setTextFormat(Qt::RichText);
    m_ajudaMapa->setContentsMargins(8, 4, 8, 4);
    QString ajuda = tr("Arraste os nós para posicionar. <b>Arraste o fundo para SELECIONAR vários</b> (retângulo) e depois arraste qualquer selecionado para mover o grupo; <b>Shift+clique</b> inclui/exclui um item, <b>Ctrl+A</b> seleciona tudo, <b>setas</b> ajustam fino, <b>Delete</b> (no Mac, a tecla delete) exclui os selecionados e <b>Esc</b> limpa a seleção. <b>Botão direito num item selecionado</b> abre o menu do grupo: alinhar, distribuir, organizar em grade e excluir vários. Para mover o MAPA: botão do meio do mouse, <b>ESPAÇO</b>+arrastar ou o botão <b>✋ Mover</b>. Role o mouse para dar zoom. <b>Duplo-clique</b> num dispositivo abre os detalhes; <b>botão direito</b> abre o menu (informações, pingar, reiniciar, excluir…). ");
    if (s.pode(QStringLiteral("mapa"), QStringLiteral("editar")))
        ajuda += tr("<b>Ligar</b>: clique no dispositivo A e depois no B; escolha a interface de A para monitorar o consumo. ");
    ajuda += tr("Em <b>⚙ Configurações → Gráficos e animações</b> você liga as animações (a <b>fibra</b> mostra a luz correndo e o <b>cabo</b> a corrente elétrica), ajusta a intensidade, o fundo e a grade. Passe o mouse num <b>enlace</b> monitorado para ver o gráfico de consumo; clique para abrir o histórico e as propriedades. <b>Botão direito no fundo</b> do mapa: dispositivos, objetos e propriedades do mapa. O status (ping) atualiza sozinho a cada 5 s.");
    m_ajudaMapa->setText(ajuda);
    caixa->addWidget(m_ajudaMapa, 0);

    m_abas->addTab(m_paginaMapa, tr("Mapa"));
}

void JanelaPrincipal::aoTrocarRede()
{
    const int v = m_comboRedes->currentData().toInt();
    m_telaMapa->definirVista(v);
    m_telaMapa->lembrarVistaAberta(v);
    atualizarBarraParaVista();
    atualizarResumo();
}

void JanelaPrincipal::aoMudarModoEdicao(TelaMapa::ModoEdicao modo)
{
    m_barraMapa->marcarModo(modo);
    // O modo começa com o foco no mapa: sem isto ele fica no botão (ou na barra de
    // abas) e o Esc que a barra de status anuncia nunca chega à tela do mapa.
    if (modo != TelaMapa::Navegar)
        m_telaMapa->setFocus(Qt::OtherFocusReason);
    const bool raiz = m_telaMapa->redeAtual() == TelaMapa::VISTA_REDES;
    switch (modo) {
    case TelaMapa::InserirDispositivo:
        mostrarStatus(tr("Clique no mapa onde o DISPOSITIVO deve nascer (Esc cancela)."), 0);
        break;
    case TelaMapa::InserirObjeto:
        mostrarStatus(tr("Clique no mapa onde o OBJETO deve nascer (Esc cancela)."), 0);
        break;
    case TelaMapa::Ligar: {
        const QString primeira = m_telaMapa->ligarOrigem();
        if (!primeira.isEmpty() && raiz) {
            mostrarStatus(tr("Modo Ligar: clique agora na outra rede (Esc cancela)."), 0);
        } else if (const No* no = primeira.isEmpty() || raiz ? nullptr : m_mapa.no(primeira)) {
            mostrarStatus(tr("Ligar “%1” a: clique no outro dispositivo ou objeto (Esc cancela).").arg(no->nome), 0);
        } else {
            mostrarStatus(raiz ? tr("Modo Ligar: clique na rede A e depois na B (Esc cancela).")
                               : tr("Modo Ligar: clique no primeiro item e depois no segundo (Esc cancela)."),
                          0);
        }
        break;
    }
    case TelaMapa::Excluir:
        mostrarStatus(raiz ? tr("Modo Excluir (raiz): clique num enlace ENTRE REDES para apagar (Esc cancela).")
                           : tr("Modo Excluir: clique num enlace, objeto ou dispositivo para apagar (Esc cancela)."),
                      0);
        break;
    case TelaMapa::Religar:
        mostrarStatus(tr("Religar: clique no equipamento que entra no lugar de “%1” (Esc cancela).").arg(m_nomeQueSai), 0);
        break;
    case TelaMapa::Navegar:
        statusBar()->clearMessage();
        m_religando = false;
        break;
    }
}

void JanelaPrincipal::atualizarBarraParaVista()
{
    if (!m_telaMapa || !m_barraMapa)
        return;
    m_barraMapa->adaptarParaVista(m_mapa);
}

void JanelaPrincipal::atualizarComboRedes(const Mapa& mapa)
{
    if (!m_barraMapa)
        return;
    m_barraMapa->preencherRedes(mapa, m_estado);

    if (!m_comboPreenchido) {
        m_comboPreenchido = true;
        const int r = m_telaMapa->vistaLembrada(-999);
        int alvo = TelaMapa::VISTA_REDES;
        if (r != -999 && r != 0 && m_comboRedes->findData(r) >= 0)
            alvo = r;
        const int j = m_comboRedes->findData(alvo);
        if (j >= 0 && j != m_comboRedes->currentIndex())
            m_comboRedes->setCurrentIndex(j);
    }
}

void JanelaPrincipal::pintarStatusDoCombo()
{
    if (m_barraMapa)
        m_barraMapa->pintarStatus(m_mapa, m_estado);
}

void JanelaPrincipal::uniformizarBotoesDaBarra()
{
    if (m_barraMapa)
        m_barraMapa->uniformizarBotoes();
}

void JanelaPrincipal::buscarConsumoHint(int enlaceCodigo)
{
    QPointer<TelaMapa> tela(m_telaMapa);
    m_api->buscarApp(QStringLiteral("/consumo_dados.php?conexao=%1&horas=8").arg(enlaceCodigo),
                     [tela, enlaceCodigo](const QJsonObject& r) {
                         if (!tela)
                             return;
                         const QJsonObject series = lerObjeto(r.value(QStringLiteral("series")));
                         tela->entregarConsumoHint(
                             enlaceCodigo,
                             lerSerieDePontos(lerArray(series.value(QStringLiteral("entrada"))), QStringLiteral("ENTRADA")),
                             lerSerieDePontos(lerArray(series.value(QStringLiteral("saida"))), QStringLiteral("SAIDA")));
                     },
                     tr("carregar o consumo do enlace"), m_telaMapa);
}

void JanelaPrincipal::aoMudarSelecao(int quantidade)
{
    if (quantidade == 0)
        statusBar()->clearMessage();
    else if (quantidade == 1)
        mostrarStatus(tr("1 item selecionado. Shift (ou Ctrl) + clique adiciona outros; arraste para mover; Esc limpa."), 8000);
    else
        mostrarStatus(tr("%1 itens selecionados — arraste qualquer um para mover o grupo. Setas ajustam fino (Shift = 10), botão direito abre alinhar/distribuir, Delete exclui, Esc limpa.")
                          .arg(quantidade),
                      12000);
}

void JanelaPrincipal::aoAbrirNo(const No& no)
{
    if (!no.ehObjeto)
        abrirFicha(no.codigo, no.nome);
    else if (m_api->sessao().pode(QStringLiteral("mapa"), QStringLiteral("editar")))
        abrirPropriedadesNo(no);
}

void JanelaPrincipal::aoAbrirEnlace(const Enlace& enlace)
{
    if (enlace.ehRede)
        return;
    if (enlace.monitorar)
        abrirConsumo(enlace);
    else
        abrirPropriedadesEnlace(enlace);
}

void JanelaPrincipal::aoPedirLigacao(const No& a, const No& b)
{
    if (a.ehRede || b.ehRede)
        abrirModalLigarRedes(a, b);
    else if (podeDesenharNo(a) || podeDesenharNo(b))
        abrirModalLigar(a, b);
    else
        mostrarStatus(tr("Você só pode ligar um dispositivo cadastrado por você."), 8000);
}

void JanelaPrincipal::aoPedirExclusaoEnlace(const Enlace& enlace)
{
    const Sessao& s = m_api->sessao();
    const bool E = s.pode(QStringLiteral("mapa"), QStringLiteral("editar"));
    const bool RE = s.pode(QStringLiteral("redes"), QStringLiteral("editar"));
    // Enlace entre dispositivos exige o mesmo direito de qualquer outra
    // mudança nele: "redes"/"editar" sozinho não basta.
    const bool recusa = (!E && !RE && !podeMexerEnlace(enlace)) || (!enlace.ehRede && !podeMexerEnlace(enlace));
    if (recusa) {
        mostrarStatus(tr("Modo excluir: clique num item seu (ou num enlace de um dispositivo ou objeto seu) para apagar."), 8000);
        return;
    }
    excluirEnlaceDoMapa(enlace);
}

// --- Edições do mapa ------------------------------------------------------

void JanelaPrincipal::aoMoverNo(int codigo, bool ehObjeto, int x, int y)
{
    m_api->salvarPosicao(codigo, ehObjeto, x, y);
}

namespace {

// Arredonda metade para longe do zero e prende na faixa do mapa.
int coordenadaDoMapa(double v)
{
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    return int(qBound(0.0, r, 20000.0));
}

}

void JanelaPrincipal::criarNoEm(bool objeto, const QPointF& mundo)
{
    if (!m_cadastros) {
        mostrarStatus(tr("Cadastro indisponível para o seu perfil."), 8000);
        return;
    }
    if (m_telaMapa && m_telaMapa->redeAtual() == TelaMapa::VISTA_REDES) {
        mostrarStatus(tr("Na vista “Todas as redes” os itens são redes: entre numa rede (ou no grupo “Sem rede”) para cadastrar ali."),
                      10000);
        return;
    }
    const int x = coordenadaDoMapa(mundo.x());
    const int y = coordenadaDoMapa(mundo.y());
    const int rede = m_telaMapa ? qMax(0, m_telaMapa->redeAtual()) : 0;
    if (objeto)
        m_cadastros->novoObjetoEm(x, y, rede);
    else
        m_cadastros->novoDispositivoEm(x, y, rede);
}

void JanelaPrincipal::excluirNoDoMapa(const No& no)
{
    if (!podeExcluirNo(no)) {
        mostrarStatus(motivoExcluirNo(no), 8000);
        return;
    }
    if (no.ehObjeto) {
        if (!confirmarExclusaoNoMapa(this, tr("Excluir objeto"),
                                     tr("Deseja mesmo excluir o objeto “%1”? Os links ligados a ele também saem.").arg(no.nome),
                                     tr("Excluir")))
            return;
        m_api->enviarApp(QStringLiteral("/objeto_excluir.php"), QJsonObject{{QStringLiteral("codigo"), no.codigo}},
                         [this, no](const QJsonObject&) {
                             mostrarStatus(tr("Objeto “%1” excluído.").arg(no.nome), 8000);
                             m_api->buscarMapa();
                         },
                         tr("excluir o objeto"));
        return;
    }
    m_api->buscarApp(QStringLiteral("/dispositivo_perda.php?codigo=%1").arg(no.codigo), [this, no](const QJsonObject& r) {
        const QJsonObject perda = lerObjeto(r.value(QStringLiteral("perda")));
        const int metricas = lerInteiro(perda.value(QStringLiteral("metricas")), 0);
        const int enlaces = lerInteiro(perda.value(QStringLiteral("enlaces")), 0);
        const int consumo = lerInteiro(perda.value(QStringLiteral("consumo")), 0);
        // Tudo num passo só: um nome com "%2" não vira número.
        const QString texto =
            tr("Deseja mesmo excluir “%1”? Remove o dispositivo, os links e todo o histórico dele. Não dá para desfazer.\n\nIsto apaga:\n• %2 amostra(s) de métrica (CPU, memória, latência)\n• %3 enlace(s) do mapa\n• %4 amostra(s) de consumo dos enlaces")
                .arg(no.nome, QString::number(metricas), QString::number(enlaces), QString::number(consumo));
        if (!confirmarExclusaoNoMapa(this, tr("Excluir dispositivo"), texto, tr("Excluir")))
            return;
        m_api->enviarApp(QStringLiteral("/dispositivo_excluir.php"), QJsonObject{{QStringLiteral("codigo"), no.codigo}},
                         [this, no](const QJsonObject&) {
                             mostrarStatus(tr("“%1” excluído.").arg(no.nome), 8000);
                             m_api->buscarMapa();
                         },
                         tr("excluir o dispositivo"));
    }, tr("conferir o que a exclusão apaga"));
}

void JanelaPrincipal::excluirSelecionados(const QStringList& chaves)
{
    if (chaves.isEmpty())
        return;
    const Sessao& s = m_api->sessao();
    if (!s.pode(QStringLiteral("dispositivos"), QStringLiteral("excluir")) && !m_mapa.excluir) {
        mostrarStatus(tr("Só administrador exclui itens do mapa."), 8000);
        return;
    }
    QList<No> escolhidos;
    int recusados = 0;
    for (const QString& chave : chaves) {
        const No* no = m_mapa.no(chave);
        if (!no || no->ehRede)
            continue;
        if (podeExcluirNo(*no))
            escolhidos << *no;
        else
            ++recusados;
    }
    if (escolhidos.isEmpty()) {
        if (recusados > 0)
            mostrarStatus(tr("Nenhum dos itens selecionados pode ser excluído pelo seu perfil (objetos e dispositivos cadastrados por administrador)."),
                          8000);
        return;
    }
    if (recusados > 0)
        mostrarStatus(tr("%1 item(ns) da seleção ficam: objetos e dispositivos cadastrados por administrador só um administrador exclui.")
                          .arg(recusados),
                      8000);
    if (escolhidos.size() == 1) {
        excluirNoDoMapa(escolhidos.first());
        return;
    }
    const int n = int(escolhidos.size());
    QStringList nomes;
    int dispositivos = 0;
    for (int i = 0; i < n; ++i) {
        if (i < 8)
            nomes << tr("“%1”").arg(escolhidos.at(i).nome);
        if (!escolhidos.at(i).ehObjeto)
            ++dispositivos;
    }
    QString lista = nomes.join(QStringLiteral(", "));
    if (n >= 9)
        lista += tr(" e mais %1").arg(n - 8);
    const QString texto = tr("Deseja mesmo excluir %1? ").arg(lista)
        + (dispositivos > 0
               ? tr("Inclui %1 dispositivo(s) — remove os enlaces e TODO o histórico deles. ").arg(dispositivos)
               : tr("Os enlaces ligados a eles também saem. "))
        + tr("Não dá para desfazer.");
    if (!confirmarExclusaoNoMapa(this, tr("Excluir %1 itens").arg(n), texto, tr("Excluir todos")))
        return;

    struct Contagem {
        int pendentes = 0;
        int ok = 0;
        int falhas = 0;
    };
    auto contagem = std::make_shared<Contagem>();
    contagem->pendentes = n;
    auto terminar = [this, contagem] {
        if (--contagem->pendentes > 0)
            return;
        if (contagem->falhas == 0)
            mostrarStatus(tr("%1 itens excluídos.").arg(contagem->ok), 10000);
        else
            mostrarStatus(tr("%1 excluído(s), %2 não puderam ser excluídos.").arg(contagem->ok).arg(contagem->falhas), 10000);
        m_api->buscarMapa();
    };
    for (const No& no : std::as_const(escolhidos)) {
        m_api->enviarApp(no.ehObjeto ? QStringLiteral("/objeto_excluir.php") : QStringLiteral("/dispositivo_excluir.php"),
                         QJsonObject{{QStringLiteral("codigo"), no.codigo}},
                         [contagem, terminar](const QJsonObject&) {
                             ++contagem->ok;
                             terminar();
                         },
                         tr("excluir “%1”").arg(no.nome), this,
                         [contagem, terminar](const QString&) {
                             ++contagem->falhas;
                             terminar();
                         });
    }
    if (m_telaMapa)
        m_telaMapa->limparSelecao();
}

void JanelaPrincipal::iniciarReligar(const Enlace& enlace, const QString& qual)
{
    const bool saiOrigem = qual == QLatin1String("origem");
    const No* fica = m_mapa.no(saiOrigem ? enlace.destino : enlace.origem);
    if (!fica) {
        mostrarStatus(tr("A outra ponta deste enlace não está no mapa agora — recarregue e tente de novo."), 8000);
        return;
    }
    const No* sai = m_mapa.no(saiOrigem ? enlace.origem : enlace.destino);
    m_enlaceReligar = enlace;
    m_qualReligar = qual;
    m_nomeQueSai = sai ? sai->nome : QStringLiteral("?");
    const QString nomeFica = fica->nome;
    const QString chaveFica = fica->chave;
    m_religando = true;
    if (m_telaMapa)
        m_telaMapa->definirModoReligar(chaveFica, m_nomeQueSai);
    // O aviso do modo (sem prazo) é substituído por este, que diz quem fica.
    m_religando = true;
    mostrarStatus(tr("Religar: “%1” fica. Clique no equipamento que entra no lugar de “%2” (Esc cancela).")
                      .arg(nomeFica, m_nomeQueSai),
                  0);
}

void JanelaPrincipal::concluirReligar(const No& novoDestino)
{
    if (!m_religando)
        return;
    mostrarStatus(tr("Religando…"), 0);
    delete m_guardaReligar;
    m_guardaReligar = new QObject(this);
    const int codigo = m_enlaceReligar.codigo;
    connect(m_api, &ClienteApi::enlaceReligado, m_guardaReligar, [this, codigo](int c, int preservadas) {
        if (c != codigo || !m_religando)
            return;
        m_religando = false;
        if (m_telaMapa)
            m_telaMapa->definirModoEdicao(TelaMapa::Navegar, QString());
        m_api->buscarMapa();
        mostrarStatus(tr("Religado. %n amostra(s) de consumo preservada(s).", nullptr, preservadas), 10000);
    });
    RetornoApi retorno;
    retorno.contexto = m_guardaReligar;
    retorno.erro = [this](const QString& m) {
        if (m_religando)
            mostrarStatus(tr("%1 — clique em outro equipamento ou aperte Esc.").arg(m), 12000);
    };
    m_api->religarEnlace(codigo, m_qualReligar, novoDestino.ehObjeto, novoDestino.codigo, retorno);
}

void JanelaPrincipal::abrirAparenciaMapa()
{
    DialogoGraficosAnimacoes dialogo(m_api, m_tema, this);
    connect(&dialogo, &DialogoGraficosAnimacoes::previaPrefs, this, [this](const PrefsMapa& prefs) {
        if (m_telaMapa)
            m_telaMapa->definirPrefs(prefs);
    });
    connect(&dialogo, &DialogoGraficosAnimacoes::modoPorDadosMudou, this, [this](bool porDados) {
        if (porDados)
            mostrarStatus(tr("Animação pelo tráfego: %1 enlace(s) acima do mínimo animando agora (os outros ficam parados até passar banda).")
                              .arg(m_telaMapa ? m_telaMapa->enlacesAnimandoPorTrafego() : 0),
                          6000);
        else
            mostrarStatus(tr("Animação manual: valem as barras de intensidade e velocidade."), 6000);
    });
    connect(&dialogo, &DialogoGraficosAnimacoes::animacaoMudou, this, [this](bool ligada) {
        if (!ligada) {
            mostrarStatus(tr("Animações desligadas."), 6000);
            return;
        }
        if (m_telaMapa && m_telaMapa->temEnlaceAnimavelNaVista())
            mostrarStatus(tr("Animações ligadas (luz na fibra, corrente no cabo, ondas no ponto a ponto)."), 10000);
        else
            mostrarStatus(tr("Animações ligadas — elas aparecem nos enlaces de FIBRA (luz), de CABO (corrente elétrica) e PONTO A PONTO (ondas de rádio), e não há nenhum destes nesta vista (mude o tipo do enlace em Propriedades…)."),
                          10000);
    });
    dialogo.exec();
    // Prévia que não foi gravada não fica no mapa.
    if (m_telaMapa)
        m_telaMapa->definirPrefs(dialogo.gravacoesPendentes() == 0 ? m_api->prefsMapa() : dialogo.prefs());
}

void JanelaPrincipal::copiarNo(const No& no)
{
    m_noCopiado = no;
    m_temCopia = true;
    mostrarStatus(tr("“%1” copiado. Botão direito no fundo do mapa → Colar.").arg(no.nome), 10000);
}

void JanelaPrincipal::colarNo(const QPointF& mundo)
{
    if (!m_temCopia) {
        mostrarStatus(tr("Nada copiado ainda."), 5000);
        return;
    }
    const No& c = m_noCopiado;
    const int x = coordenadaDoMapa(mundo.x() - largNo(c) * 0.5);
    const int y = coordenadaDoMapa(mundo.y() - altNo(c) * 0.5);
    const int rede = m_comboRedes ? m_comboRedes->currentData().toInt() : 0;
    if (!c.ehObjeto) {
        const QJsonObject corpo{{QStringLiteral("codigo"), c.codigo},
                                {QStringLiteral("x"), x},
                                {QStringLiteral("y"), y},
                                {QStringLiteral("rede"), rede > 0 ? rede : 0}};
        m_api->enviarApp(QStringLiteral("/dispositivo_duplicar.php"), corpo, [this](const QJsonObject& r) {
            const QString nome = lerTexto(lerObjeto(r.value(QStringLiteral("dispositivo"))).value(QStringLiteral("nome")));
            mostrarStatus(tr("Colado: “%1”. O clone é idêntico — confira o IP antes de ligar o monitoramento.").arg(nome), 12000);
            m_api->buscarMapa();
        }, tr("colar o dispositivo"));
        return;
    }
    QJsonObject corpo{{QStringLiteral("nome"), c.nome},
                      {QStringLiteral("forma"), c.forma},
                      {QStringLiteral("exibir_nome"), c.exibir_nome},
                      {QStringLiteral("larg"), c.larg},
                      {QStringLiteral("alt"), c.alt},
                      {QStringLiteral("imagem"), c.imagem},
                      {QStringLiteral("imagem_pos"), c.imagem_pos},
                      {QStringLiteral("imagem_escala"), c.imagem_escala},
                      {QStringLiteral("so_imagem"), c.so_imagem},
                      {QStringLiteral("x"), x},
                      {QStringLiteral("y"), y}};
    if (c.cor.isValid())
        corpo.insert(QStringLiteral("cor"), c.cor.name(QColor::HexRgb));
    else if (!m_api->catalogos().cores_mapa.isEmpty())
        corpo.insert(QStringLiteral("cor"), m_api->catalogos().cores_mapa.first());
    if (rede > 0)
        corpo.insert(QStringLiteral("rede"), rede);
    m_api->enviarApp(QStringLiteral("/objeto_salvar.php"), corpo, [this](const QJsonObject&) {
        mostrarStatus(tr("Objeto colado."), 6000);
        m_api->buscarMapa();
    }, tr("colar o objeto"));
}

void JanelaPrincipal::enfileirarComando(const No& no, const QString& tipo)
{
    const QJsonObject base{{QStringLiteral("dispositivo"), no.codigo}, {QStringLiteral("tipo"), tipo}};
    if (tipo == QLatin1String("PING")) {
        auto* d = new DialogoComando(m_api, tr("Pingar a partir de %1").arg(no.nome),
                                     tr("O ping é executado NO dispositivo, para o destino informado."), m_tema, this);
        d->show();
        d->pedirDestinoDoPing(base);
    } else if (tipo == QLatin1String("REINICIAR")) {
        auto* d = new DialogoComando(m_api, tr("Reiniciar %1").arg(no.nome),
                                     tr("ATENÇÃO: isto REINICIA o equipamento de verdade — ele ficará fora do ar por alguns minutos."),
                                     m_tema, this);
        d->show();
        d->pedirConfirmacaoDoReinicio(base, no.nome);
    } else if (tipo == QLatin1String("HABILITAR_SNMP")) {
        auto* d = new DialogoComando(m_api, tr("Habilitar SNMP em %1").arg(no.nome),
                                     tr("A IA vai acessar o equipamento por SSH e configurar o agente SNMP para que ele possa ser monitorado. Requer SSH e credenciais cadastrados. Comandos destrutivos são bloqueados automaticamente. Isso pode levar alguns minutos."),
                                     m_tema, this);
        d->show();
        d->pedirConfirmacaoDoSnmp(base);
    }
}

void JanelaPrincipal::abrirPropriedadesNo(const No& no)
{
    if (no.ehRede) {
        mostrarStatus(tr("A aparência da rede é editada no cadastro de Redes."), 8000);
        return;
    }
    auto* dialogo = new DialogoAparenciaNo(m_api, no, m_tema, this);
    connect(dialogo, &DialogoAparenciaNo::gravou, this, [this] {
        m_api->buscarMapa();
        mostrarStatus(tr("Propriedades salvas."), 5000);
    });
    connect(dialogo, &DialogoAparenciaNo::previa, this, [this](const No& comoFicaria) {
        if (m_telaMapa)
            m_telaMapa->aplicarPreviaNo(comoFicaria);
    });
    dialogo->exec();
    // As ligações acima usam variáveis desta função: nada mais chega depois daqui.
    disconnect(dialogo, nullptr, this, nullptr);
    dialogo->deleteLater();
}

void JanelaPrincipal::abrirPropriedadesRede(const No& rede)
{
    if (!rede.ehRede || rede.codigo <= 0) {
        mostrarStatus(tr("“Sem rede” é um agrupamento do desenho, não uma rede cadastrada — não tem propriedades para editar."),
                      8000);
        return;
    }
    No atual = rede;
    for (const Rede& r : m_mapa.redes) {
        if (r.codigo == rede.codigo) {
            atual.nome = r.nome;
            atual.cor = r.cor;
            if (!r.glifo.isEmpty())
                atual.glifo = r.glifo;
            break;
        }
    }
    auto* dialogo = new DialogoAparenciaRede(m_api, atual, m_tema, this);
    connect(dialogo, &DialogoAparenciaRede::gravou, this, [this] {
        m_api->buscarMapa();
        mostrarStatus(tr("Propriedades da rede salvas."), 5000);
    });
    connect(dialogo, &DialogoAparenciaRede::previa, this, [this](const No& comoFicaria) {
        if (m_telaMapa)
            m_telaMapa->aplicarPreviaNo(comoFicaria);
    });
    dialogo->exec();
    // As ligações acima usam variáveis desta função: nada mais chega depois daqui.
    disconnect(dialogo, nullptr, this, nullptr);
    dialogo->deleteLater();
}

void JanelaPrincipal::abrirPropriedadesEnlace(const Enlace& enlace)
{
    auto* dialogo = new DialogoAparenciaEnlace(m_api, m_mapa, enlace, m_tema, this);
    connect(dialogo, &DialogoAparenciaEnlace::gravou, this, [this] {
        m_api->buscarMapa();
        mostrarStatus(tr("Propriedades do enlace salvas."), 5000);
    });
    connect(dialogo, &DialogoAparenciaEnlace::previa, this, [this](const Enlace& comoFicaria) {
        if (m_telaMapa)
            m_telaMapa->aplicarPreviaEnlace(comoFicaria);
    });
    Enlace paraReligar;
    QString ponta;
    connect(dialogo, &DialogoAparenciaEnlace::religarPedido, this, [&](const Enlace& e, const QString& p) {
        paraReligar = e;
        ponta = p;
    });
    dialogo->exec();
    // As ligações acima usam variáveis desta função: nada mais chega depois daqui.
    disconnect(dialogo, nullptr, this, nullptr);
    dialogo->deleteLater();
    // O religar só começa depois que o diálogo fechou.
    if (!ponta.isEmpty())
        iniciarReligar(paraReligar, ponta);
}

void JanelaPrincipal::abrirModalLigar(const No& a, const No& b)
{
    if (a.rede != b.rede) {
        mostrarStatus(tr("“%1” e “%2” estão em redes diferentes — um enlace entre redes não aparece no mapa. Ligue itens da mesma rede.")
                          .arg(a.nome, b.nome),
                      10000);
        if (m_telaMapa)
            m_telaMapa->definirModoEdicao(TelaMapa::Ligar, QString());
        return;
    }
    auto* dialogo = new DialogoEnlace(m_api, m_mapa, a, b, m_tema, this);
    bool gravado = false;
    connect(dialogo, &DialogoEnlace::gravou, this, [this, dialogo, a, b, &gravado] {
        gravado = true;
        if (m_telaMapa)
            m_telaMapa->definirModoEdicao(TelaMapa::Navegar, QString());
        m_api->buscarMapa();
        const QString interface = dialogo->interfaceEscolhida();
        if (interface.isEmpty())
            mostrarStatus(tr("Ligado: “%1” ⇆ “%2”.").arg(a.nome, b.nome), 10000);
        else
            mostrarStatus(tr("Ligado: “%1” ⇆ “%2” (monitorando %3).").arg(a.nome, b.nome, interface), 10000);
    });
    connect(dialogo, &DialogoEnlace::aviso, this, [this](const QString& t) { mostrarStatus(t, 6000); });
    dialogo->exec();
    // As ligações acima usam variáveis desta função: nada mais chega depois daqui.
    disconnect(dialogo, nullptr, this, nullptr);
    dialogo->deleteLater();
    if (!gravado && m_telaMapa && m_telaMapa->modoEdicao() == TelaMapa::Ligar)
        m_telaMapa->definirModoEdicao(TelaMapa::Ligar, a.chave);
}

void JanelaPrincipal::abrirModalLigarRedes(const No& a, const No& b)
{
    if (a.codigo < 1 || b.codigo < 1) {
        if (m_telaMapa)
            m_telaMapa->definirModoEdicao(TelaMapa::Ligar, QString());
        mostrarStatus(tr("“Sem rede” não é uma rede — não pode ser ligada."), 8000);
        return;
    }
    if (!m_api->sessao().pode(QStringLiteral("redes"), QStringLiteral("editar"))) {
        mostrarStatus(tr("Ligar ou desligar redes é alterar a topologia — seu perfil só visualiza as redes."), 8000);
        return;
    }
    // No heap e com guarda: se a janela for destruída durante o exec, o
    // diálogo vai junto e nada abaixo toca nela.
    QPointer<JanelaPrincipal> viva(this);
    QPointer<DialogoLigarRedes> dialogo = new DialogoLigarRedes(m_api, a, b, m_tema, this);
    connect(dialogo, &DialogoLigarRedes::redesLigadas, this, [this] {
        if (m_telaMapa)
            m_telaMapa->definirModoEdicao(TelaMapa::Navegar, QString());
        mostrarStatus(tr("Redes ligadas."), 6000);
        m_api->buscarMapa();
    });
    const int resultado = dialogo->exec();
    if (!viva)
        return;
    if (dialogo)
        dialogo->deleteLater();
    if (resultado != QDialog::Accepted && m_telaMapa && m_telaMapa->modoEdicao() == TelaMapa::Ligar)
        m_telaMapa->definirModoEdicao(TelaMapa::Ligar, QString());
}

void JanelaPrincipal::religarPeloMenu(const Enlace& enlace)
{
    if (enlace.monitorar && enlace.if_dispositivo >= 1) {
        const No* o = m_mapa.no(enlace.origem);
        const No* d = m_mapa.no(enlace.destino);
        if (o && !o->ehObjeto && o->codigo == enlace.if_dispositivo) {
            iniciarReligar(enlace, QStringLiteral("destino"));
            return;
        }
        if (d && !d->ehObjeto && d->codigo == enlace.if_dispositivo) {
            iniciarReligar(enlace, QStringLiteral("origem"));
            return;
        }
    }
    QPointer<JanelaPrincipal> viva(this);
    QPointer<DialogoReligarEnlace> dialogo = new DialogoReligarEnlace(m_mapa, enlace, m_tema, this);
    const int resultado = dialogo->exec();
    if (!viva)
        return;
    const QString ponta = dialogo ? dialogo->pontaQueSai() : QString();
    if (dialogo)
        dialogo->deleteLater();
    if (resultado == QDialog::Accepted && !ponta.isEmpty())
        iniciarReligar(enlace, ponta);
}

void JanelaPrincipal::excluirEnlaceDoMapa(const Enlace& enlace)
{
    if (enlace.ehRede) {
        if (!m_api->sessao().pode(QStringLiteral("redes"), QStringLiteral("editar"))) {
            mostrarStatus(tr("Ligar ou desligar redes é alterar a topologia — seu perfil só visualiza as redes."), 8000);
            return;
        }
        auto nomeDaRede = [this](const QString& chave) {
            const QString prefixo = QStringLiteral("rede:");
            if (chave.startsWith(prefixo)) {
                bool ok = false;
                const int codigo = chave.mid(prefixo.size()).toInt(&ok);
                for (const Rede& r : m_mapa.redes) {
                    if (ok && r.codigo == codigo)
                        return r.nome;
                }
            }
            return QStringLiteral("?");
        };
        if (!confirmarExclusaoNoMapa(this, tr("Excluir enlace de rede"),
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
    const No* o = m_mapa.no(enlace.origem);
    const No* d = m_mapa.no(enlace.destino);
    const QString pontas = tr("“%1” ⇆ “%2”").arg(o ? o->nome : QStringLiteral("?"), d ? d->nome : QStringLiteral("?"));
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
    if (!confirmarExclusaoNoMapa(this, tr("Excluir enlace"),
                                 tr("Deseja mesmo excluir o enlace %1 (%2)?%3").arg(pontas, tipo, alerta), tr("Excluir")))
        return;
    m_api->excluirEnlace(enlace.codigo, RetornoApi());
}

void JanelaPrincipal::acrescentarLigarAOutro(QMenu* menu, const No& no, bool desenha, bool poucosNos)
{
    menu->addSeparator();
    QAction* ligar = menu->addAction(tr("Ligar a outro…"));
    ligar->setEnabled(desenha && !poucosNos);
    if (!desenha)
        ligar->setToolTip(tr("Ligar dois itens é alterar o mapa — seu perfil só visualiza."));
    else if (poucosNos)
        ligar->setToolTip(tr("Não há outro dispositivo ou objeto nesta rede para ligar."));
    else
        ligar->setToolTip(tr("Ligar “%1” a outro item: depois clique no segundo.").arg(no.nome));
    const QString chave = no.chave;
    connect(ligar, &QAction::triggered, this, [this, chave] {
        if (m_telaMapa)
            m_telaMapa->definirModoEdicao(TelaMapa::Ligar, chave);
    });
}

// --- Menus de contexto ----------------------------------------------------

namespace {

const char* const T1 = QT_TRANSLATE_NOOP("zarn::JanelaPrincipal", "Mexer no desenho é alterar o mapa — seu perfil só visualiza.");
const char* const T2 = QT_TRANSLATE_NOOP("zarn::JanelaPrincipal", "Ligar ou desligar redes é alterar a topologia — seu perfil só visualiza as redes.");
const char* const T3 = QT_TRANSLATE_NOOP("zarn::JanelaPrincipal", "Alterar o enlace é alterar o mapa — seu perfil só visualiza.");
const char* const T4 = QT_TRANSLATE_NOOP("zarn::JanelaPrincipal", "Usar a IA no equipamento é operá-lo — seu perfil só visualiza.");
const char* const T5 = QT_TRANSLATE_NOOP("zarn::JanelaPrincipal", "Só administrador exclui itens do mapa.");

// Uma entrada que fica no menu mesmo recusada, com o motivo na dica.
QAction* entrada(QMenu* menu, const QString& texto, bool habilitada, const QString& motivo)
{
    QAction* a = menu->addAction(texto);
    a->setEnabled(habilitada);
    if (!habilitada && !motivo.isEmpty())
        a->setToolTip(motivo);
    return a;
}

}

void JanelaPrincipal::menuDoNo(const No& no, QPoint onde)
{
    const Sessao& s = m_api->sessao();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("menuDoNo"));
    menu.setToolTipsVisible(true);
    const bool E = s.pode(QStringLiteral("mapa"), QStringLiteral("editar"));
    if (no.ehRede) {
        connect(menu.addAction(tr("Abrir rede")), &QAction::triggered, this, [this, no] {
            const int i = m_comboRedes ? m_comboRedes->findData(no.codigo > 0 ? no.codigo : -1) : -1;
            if (i >= 0)
                m_comboRedes->setCurrentIndex(i);
        });
        if (no.codigo > 0 && E)
            connect(menu.addAction(tr("Propriedades…")), &QAction::triggered, this, [this, no] { abrirPropriedadesRede(no); });
        menu.exec(onde);
        return;
    }
    const bool DE = s.pode(QStringLiteral("dispositivos"), QStringLiteral("editar"));
    const bool DX = s.pode(QStringLiteral("dispositivos"), QStringLiteral("excluir"));
    const bool DV = s.pode(QStringLiteral("dispositivos"), QStringLiteral("ver"));
    const bool desenha = podeDesenharNo(no);
    const bool exclui = podeExcluirNo(no);
    const bool poucos = !m_telaMapa || m_telaMapa->quantidadeNaVista() < 2;
    const QString t1 = tr(T1);
    const QString t4 = tr(T4);

    if (no.ehObjeto) {
        connect(entrada(&menu, tr("Copiar"), E, t1), &QAction::triggered, this, [this, no] { copiarNo(no); });
        connect(entrada(&menu, tr("Excluir…"), exclui, motivoExcluirNo(no)), &QAction::triggered, this,
                [this, no] { excluirNoDoMapa(no); });
        connect(entrada(&menu, tr("Propriedades…"), desenha, t1), &QAction::triggered, this,
                [this, no] { abrirPropriedadesNo(no); });
        acrescentarLigarAOutro(&menu, no, desenha, poucos);
        menu.exec(onde);
        return;
    }

    connect(menu.addAction(tr("Informações")), &QAction::triggered, this,
            [this, no] { abrirFichaNaAba(no, FichaDispositivo::Aba::MemoriaIa); });
    connect(menu.addAction(tr("Abrir")), &QAction::triggered, this,
            [this, no] { abrirFichaNaAba(no, FichaDispositivo::Aba::Geral); });
    connect(entrada(&menu, tr("Pingar…"), DE, tr("Pingar é operar o equipamento — seu perfil só visualiza.")),
            &QAction::triggered, this, [this, no] { enfileirarComando(no, QStringLiteral("PING")); });
    connect(entrada(&menu, tr("Diagnóstico (IA)…"), DE, t4), &QAction::triggered, this, [this, no] {
        abrirFichaNaAba(no, FichaDispositivo::Aba::Assistente);
        if (FichaDispositivo* f = m_fichasAbertas.value(no.codigo))
            f->perguntarAIa(tr("Faça um diagnóstico completo de saúde deste equipamento e me dê um relatório: estado geral (uptime e carga), uso de CPU, memória e disco (aponte o que estiver alto), serviços/daemons com falha, principais erros recentes nos logs, temperatura (se houver) e conectividade de rede. No fim, liste os problemas encontrados e recomende ações de manutenção."));
    });
    connect(entrada(&menu, tr("Habilitar SNMP (IA)…"), DX, tr("Só administrador: este comando altera o equipamento.")),
            &QAction::triggered, this, [this, no] { enfileirarComando(no, QStringLiteral("HABILITAR_SNMP")); });
    connect(entrada(&menu, tr("Assistente IA…"), DE, t4), &QAction::triggered, this,
            [this, no] { abrirFichaNaAba(no, FichaDispositivo::Aba::Assistente); });
    connect(entrada(&menu, tr("Reiniciar…"), DE, tr("Reiniciar é operar o equipamento — seu perfil só visualiza.")),
            &QAction::triggered, this, [this, no] { enfileirarComando(no, QStringLiteral("REINICIAR")); });
    QAction* copiar = entrada(&menu, tr("Copiar"), E, t1);
    if (E)
        copiar->setToolTip(tr("Depois, botão direito no fundo do mapa → Colar."));
    connect(copiar, &QAction::triggered, this, [this, no] { copiarNo(no); });
    connect(entrada(&menu, tr("Excluir…"), exclui, motivoExcluirNo(no)), &QAction::triggered, this,
            [this, no] { excluirNoDoMapa(no); });
    QAction* editar = menu.addAction(tr("Editar…"));
    editar->setEnabled(m_cadastros && DV);
    editar->setToolTip(tr("Abre o cadastro completo deste dispositivo."));
    connect(editar, &QAction::triggered, this, [this, codigo = no.codigo] {
        if (m_cadastros)
            m_cadastros->editarDispositivoPorCodigo(codigo);
    });
    connect(entrada(&menu, tr("Propriedades…"), desenha, t1), &QAction::triggered, this,
            [this, no] { abrirPropriedadesNo(no); });
    acrescentarLigarAOutro(&menu, no, desenha, poucos);
    menu.exec(onde);
}

void JanelaPrincipal::menuDoEnlace(const Enlace& enlace, QPoint onde)
{
    const Sessao& s = m_api->sessao();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("menuDoEnlace"));
    menu.setToolTipsVisible(true);
    if (enlace.ehRede) {
        connect(entrada(&menu, tr("Excluir…"), s.pode(QStringLiteral("redes"), QStringLiteral("editar")), tr(T2)),
                &QAction::triggered, this, [this, enlace] { excluirEnlaceDoMapa(enlace); });
        menu.exec(onde);
        return;
    }
    const bool E = s.pode(QStringLiteral("mapa"), QStringLiteral("editar"));
    const bool mexe = podeMexerEnlace(enlace);
    const QString t3 = tr(T3);
    connect(menu.addAction(tr("Abrir")), &QAction::triggered, this, [this, enlace] {
        if (enlace.monitorar) {
            abrirConsumo(enlace);
            return;
        }
        mostrarStatus(tr("Este enlace não monitora nenhuma interface — escolha uma aqui para passar a guardar o consumo."), 10000);
        abrirPropriedadesEnlace(enlace);
    });
    connect(entrada(&menu, tr("Religar (trocar uma ponta)…"), E, t3), &QAction::triggered, this,
            [this, enlace] { religarPeloMenu(enlace); });
    connect(entrada(&menu, tr("Excluir…"), mexe, t3), &QAction::triggered, this,
            [this, enlace] { excluirEnlaceDoMapa(enlace); });
    connect(entrada(&menu, tr("Propriedades…"), mexe, t3), &QAction::triggered, this,
            [this, enlace] { abrirPropriedadesEnlace(enlace); });
    menu.exec(onde);
}

void JanelaPrincipal::menuDoFundo(const QPointF& mundo, QPoint onde)
{
    const Sessao& s = m_api->sessao();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("menuDoFundo"));
    menu.setToolTipsVisible(true);
    const bool E = s.pode(QStringLiteral("mapa"), QStringLiteral("editar"));
    const bool DC = s.pode(QStringLiteral("dispositivos"), QStringLiteral("criar"));
    const bool raiz = !m_comboRedes || m_comboRedes->currentData().toInt() == TelaMapa::VISTA_REDES;
    const QString t1 = tr(T1);
    // O ponto vai truncado, mas preso à faixa do mapa como qualquer coordenada.
    const int x = int(qBound(0.0, std::trunc(mundo.x()), 20000.0));
    const int y = int(qBound(0.0, std::trunc(mundo.y()), 20000.0));
    const int redeCombo = m_comboRedes ? m_comboRedes->currentData().toInt() : 0;
    const int rede = redeCombo > 0 ? redeCombo : 0;

    if (!raiz) {
        connect(entrada(&menu, tr("Novo dispositivo aqui…"), (E && DC) || m_mapa.criar, t1), &QAction::triggered, this,
                [this, x, y, rede] {
                    if (m_cadastros)
                        m_cadastros->novoDispositivoEm(x, y, rede);
                });
    }
    connect(menu.addAction(tr("Lista de dispositivos")), &QAction::triggered, this, [this] {
        if (m_cadastros && m_abas->indexOf(m_cadastros->paginaDispositivos) >= 0)
            m_abas->setCurrentWidget(m_cadastros->paginaDispositivos);
    });
    if (!raiz) {
        connect(entrada(&menu, tr("Objeto"), E || m_mapa.criar_objeto, t1), &QAction::triggered, this, [this, x, y, rede] {
            if (m_cadastros)
                m_cadastros->novoObjetoEm(x, y, rede);
        });
        const QString textoColar = m_temCopia
            ? tr("Colar %1 “%2”").arg(m_noCopiado.ehObjeto ? tr("objeto") : tr("dispositivo"), m_noCopiado.nome)
            : tr("Colar");
        QAction* colar = entrada(&menu, textoColar, E && m_temCopia,
                                 E ? tr("Nada copiado ainda: use “Copiar” no menu de um dispositivo ou objeto.") : t1);
        connect(colar, &QAction::triggered, this, [this, mundo] { colarNo(mundo); });
    }
    const bool temNos = m_telaMapa && m_telaMapa->quantidadeNaVista() > 0;
    connect(entrada(&menu, tr("Selecionar tudo"), temNos, tr("Não há itens nesta vista.")), &QAction::triggered, this, [this] {
        if (m_telaMapa)
            m_telaMapa->selecionarTudo();
    });
    const int selecionados = m_telaMapa ? int(m_telaMapa->selecao().size()) : 0;
    if (selecionados > 0) {
        connect(menu.addAction(tr("Limpar seleção (%1)").arg(selecionados)), &QAction::triggered, this, [this] {
            if (m_telaMapa)
                m_telaMapa->limparSelecao();
        });
    }
    connect(menu.addAction(tr("Gráficos e animações…")), &QAction::triggered, this, &JanelaPrincipal::abrirAparenciaMapa);
    menu.exec(onde);
}

void JanelaPrincipal::menuDaSelecao(const No& noClicado, int quantidade, QPoint onde)
{
    const Sessao& s = m_api->sessao();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("menuDaSelecao"));
    menu.setToolTipsVisible(true);
    const bool E = s.pode(QStringLiteral("mapa"), QStringLiteral("editar"));
    const bool DX = s.pode(QStringLiteral("dispositivos"), QStringLiteral("excluir"));
    const bool DV = s.pode(QStringLiteral("dispositivos"), QStringLiteral("ver"));
    const bool raiz = !m_comboRedes || m_comboRedes->currentData().toInt() == TelaMapa::VISTA_REDES;
    const QString t1 = tr(T1);

    menu.addAction(tr("Seleção — %1 itens").arg(quantidade))->setEnabled(false);
    menu.addSeparator();
    const QList<QPair<QString, QString>> alinhamentos = {
        {tr("Alinhar à esquerda"), QStringLiteral("esquerda")},   {tr("Alinhar à direita"), QStringLiteral("direita")},
        {tr("Alinhar ao topo"), QStringLiteral("topo")},          {tr("Alinhar à base"), QStringLiteral("base")},
        {tr("Centralizar na vertical"), QStringLiteral("centro-x")}, {tr("Centralizar na horizontal"), QStringLiteral("centro-y")},
    };
    for (const auto& [texto, como] : alinhamentos) {
        connect(entrada(&menu, texto, E, t1), &QAction::triggered, this, [this, como = como] {
            if (m_telaMapa)
                m_telaMapa->alinharSelecao(como);
        });
    }
    const QString motivoDistribuir = E ? tr("Precisa de 3 ou mais itens: com dois não há nada entre eles.") : t1;
    connect(entrada(&menu, tr("Distribuir na horizontal"), E && quantidade >= 3, motivoDistribuir), &QAction::triggered, this,
            [this] {
                if (m_telaMapa)
                    m_telaMapa->distribuirSelecao(true);
            });
    connect(entrada(&menu, tr("Distribuir na vertical"), E && quantidade >= 3, motivoDistribuir), &QAction::triggered, this,
            [this] {
                if (m_telaMapa)
                    m_telaMapa->distribuirSelecao(false);
            });
    connect(entrada(&menu, tr("Organizar em grade"), E, t1), &QAction::triggered, this, [this] {
        if (m_telaMapa)
            m_telaMapa->organizarEmGrade();
    });
    connect(menu.addAction(tr("Limpar seleção")), &QAction::triggered, this, [this] {
        if (m_telaMapa)
            m_telaMapa->limparSelecao();
    });
    if (!raiz) {
        connect(entrada(&menu, tr("Excluir os %1 selecionados…").arg(quantidade), DX || m_mapa.excluir, tr(T5)),
                &QAction::triggered, this, [this] {
                    if (m_telaMapa)
                        excluirSelecionados(m_telaMapa->selecionados());
                });
    }
    menu.addSeparator();
    menu.addAction(tr("Só o item clicado"))->setEnabled(false);
    if (noClicado.ehRede) {
        QAction* p = noClicado.codigo < 1
            ? entrada(&menu, tr("Propriedades…"), false,
                      tr("“Sem rede” é um agrupamento, não uma rede cadastrada — não tem propriedades."))
            : entrada(&menu, tr("Propriedades…"), E, t1);
        connect(p, &QAction::triggered, this, [this, noClicado] { abrirPropriedadesRede(noClicado); });
    } else {
        if (!noClicado.ehObjeto) {
            QAction* editar = menu.addAction(tr("Editar…"));
            editar->setEnabled(m_cadastros && DV);
            connect(editar, &QAction::triggered, this, [this, codigo = noClicado.codigo] {
                if (m_cadastros)
                    m_cadastros->editarDispositivoPorCodigo(codigo);
            });
        }
        connect(entrada(&menu, tr("Propriedades…"), E, t1), &QAction::triggered, this,
                [this, noClicado] { abrirPropriedadesNo(noClicado); });
    }
    menu.exec(onde);
}

}
