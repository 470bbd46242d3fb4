#pragma once
#include <QHash>
#include <QMainWindow>
#include <QPointF>
#include <QPointer>
#include <QTimer>

#include "ficha/fichadispositivo.h"
#include "janela/acoesconta.h"
#include "janela/edicoesmapa.h"
#include "janela/janelasavulsas.h"
#include "janela/ligacoesmapa.h"
#include "janela/menusmapa.h"
#include "janela/respostasmapa.h"
#include "mapa/telamapa.h"
#include "nucleo/dispositivocadastro.h"
#include "nucleo/enlace.h"
#include "nucleo/estado.h"
#include "nucleo/mapa.h"
#include "nucleo/no.h"
#include "nucleo/tema.h"

class QComboBox;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;

namespace zarn {

class BarraMapa;
class ClienteApi;
class DireitosMapa;
class JanelaConsumo;
class JanelaSala;
class TelaAdministracao;
class TelaCadastros;
class TelaComunicacao;
class TelaMapa;
class TelaPainel;
class TelaServidor;

// A caixa única de confirmação das ações destrutivas do mapa.
bool confirmarExclusaoNoMapa(QWidget* pai, const QString& titulo, const QString& texto, const QString& rotuloBotao);

// A janela principal: as telas em abas, a barra "Principal", a consulta do
// estado a cada 5 s e o roteamento das respostas e pedidos entre as telas.
// O que é da página do mapa e da conta fica em peças próprias, que a janela
// cria e às quais repassa os pedidos:
//   RespostasMapa  — o último mapa e estado do servidor e o que depende deles;
//   JanelasAvulsas — fichas, consumos e plantas de sala, uma por código;
//   DireitosMapa   — o que o perfil pode fazer com cada item do mapa;
//   EdicoesMapa    — criar, excluir, copiar, colar e propriedades dos nós;
//   LigacoesMapa   — ligar, religar, propriedades e exclusão dos enlaces;
//   MenusMapa      — os menus de contexto da tela do mapa;
//   AcoesConta     — tema, "Minha senha", sair e sessão expirada.
// As peças leem a janela pelos acessores públicos abaixo, a cada uso.
// Os textos delas seguem no contexto de tradução da janela
// (Q_DECLARE_TR_FUNCTIONS(zarn::JanelaPrincipal)).
class JanelaPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit JanelaPrincipal(ClienteApi* api, QWidget* parent = nullptr);
    ~JanelaPrincipal() override;

    // Direitos sobre o mapa.
    bool podeDesenharNo(const No& no) const;
    bool podeExcluirNo(const No& no) const;
    QString motivoExcluirNo(const No& no) const;
    bool podeMexerEnlace(const Enlace& enlace) const;

    // Janelas avulsas.
    void abrirFichaNaAba(const No& no, FichaDispositivo::Aba aba);
    void abrirPlantaSala(int sala, const QString& nome);
    void aoTrocarDeAba();
    void alternarTelaCheia(bool ligar);
    void abrirConfiguracao(const QString& titulo);

    // Edições do mapa.
    void criarNoEm(bool objeto, const QPointF& mundo);
    void excluirNoDoMapa(const No& no);
    void iniciarReligar(const Enlace& enlace, const QString& qual);
    void abrirAparenciaMapa();
    void copiarNo(const No& no);
    void colarNo(const QPointF& mundo);
    void enfileirarComando(const No& no, const QString& tipo);
    void religarPeloMenu(const Enlace& enlace);
    void abrirPropriedadesRede(const No& rede);
    void acrescentarLigarAOutro(QMenu* menu, const No& no, bool desenha, bool poucosNos);

    void aplicarTema();
    void aplicarTemaPorNome(const QString& nome, bool salvarNaConta);
    // Mostra a janela só depois de a resposta do tema da conta ser tratada
    // (ou de limiteMs sem ela): as telas pintam a primeira vez já no tema dela.
    void mostrarComTemaDaConta(int limiteMs);
    // A resposta do tema da conta foi tratada (deu certo ou falhou).
    void temaDaContaResolvido();
    void atualizarResumo();

    // Mensagem de fundo na barra de estado (a contagem do inventário): cede a
    // vez a qualquer outra ainda no seu tempo, como o resultado de um
    // salvamento; só ocupa a barra livre ou troca a mensagem de fundo anterior.
    void mostrarStatusDeFundo(const QString& texto, int ms);

    // Leitura para quem testa e para as telas vizinhas.
    const Tema& tema() const { return m_tema; }
    const Mapa& ultimoMapa() const { return m_respostas.mapa(); }
    QTabWidget* abas() const { return m_abas; }
    TelaMapa* telaMapa() const { return m_telaMapa; }
    QWidget* paginaMapa() const { return m_paginaMapa; }
    BarraMapa* barraMapa() const { return m_barraMapa; }
    TelaPainel* telaPainel() const { return m_painel; }
    TelaCadastros* telaCadastros() const { return m_cadastros; }
    TelaAdministracao* telaAdministracao() const { return m_administracao; }
    QLabel* rotuloResumo() const { return m_resumo; }
    QComboBox* comboRedes() const { return m_comboRedes; }
    QToolBar* barraGlobal() const { return m_barraGlobal; }
    bool emTelaCheia() const { return m_telaCheia; }
    const QHash<int, FichaDispositivo*>& fichas() const { return m_avulsas.fichas(); }
    const QHash<int, JanelaConsumo*>& consumos() const { return m_avulsas.consumos(); }
    const QHash<int, JanelaSala*>& salas() const { return m_avulsas.salas(); }

public slots:
    void aoReceberMapa(const zarn::Mapa& mapa);
    void aoReceberEstado(const QHash<QString, zarn::Estado>& porNo, const QHash<int, zarn::Enlace>& porEnlace);
    void aoReceberInventario(const QList<zarn::DispositivoCadastro>& lista);
    void conferirAvisoAtualizacao();
    void aoFalhar(const QString& mensagem);
    void abrirFicha(int codigo, const QString& nome);
    void abrirConsumo(const zarn::Enlace& enlace);
    void aoMoverNo(int codigo, bool ehObjeto, int x, int y);
    void excluirSelecionados(const QStringList& chaves);
    void concluirReligar(const zarn::No& novoDestino);
    void menuDoNo(const zarn::No& no, QPoint onde);
    void menuDoEnlace(const zarn::Enlace& enlace, QPoint onde);
    void menuDoFundo(const QPointF& mundo, QPoint onde);
    void menuDaSelecao(const zarn::No& noClicado, int quantidade, QPoint onde);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void montarAbas();
    void montarAbaDashboard();
    void montarAbaMapa();
    void montarAbasCadastros();
    void montarTelaComunicacao();
    void montarAbaConfiguracoes();
    void montarAbaServidor();
    void montarBarraGlobal();
    void conectarApi();
    void tiqueDaConsulta();
    void verRedeNoMapa(int redeCodigo);
    void mostrarStatus(const QString& texto, int ms);
    DireitosMapa direitos() const;

    // Aba do mapa.
    void aoTrocarRede();
    void aoMudarModoEdicao(TelaMapa::ModoEdicao modo);
    void aoAbrirNo(const No& no);
    void aoAbrirEnlace(const Enlace& enlace);
    void aoMudarSelecao(int quantidade);

    ClienteApi* m_api;
    Tema m_tema;
    bool m_temaDaContaPronto = false;
    bool m_mostrarComTema = false;
    QTabWidget* m_abas = nullptr;
    TelaPainel* m_painel = nullptr;
    TelaCadastros* m_cadastros = nullptr;
    TelaAdministracao* m_administracao = nullptr;
    TelaServidor* m_servidor = nullptr;
    TelaComunicacao* m_comunicacao = nullptr;
    TelaMapa* m_telaMapa = nullptr;
    QWidget* m_paginaMapa = nullptr;
    BarraMapa* m_barraMapa = nullptr;
    QToolBar* m_barraGlobal = nullptr;
    QComboBox* m_comboRedes = nullptr; // o seletor da barra do mapa
    QLabel* m_resumo = nullptr;
    QString m_ultimaDeFundo;
    QLabel* m_ajudaMapa = nullptr;
    QTimer m_consulta;
    int m_tiques = 0;
    bool m_mapaJaMostrado = false;
    bool m_telaCheia = false;
    Qt::WindowStates m_estadoAntesDaTelaCheia;
    // As peças por último: nascem depois de tudo acima (guardam referências
    // à janela e à consulta) e morrem antes.
    RespostasMapa m_respostas;
    JanelasAvulsas m_avulsas;
    AcoesConta m_conta;
    EdicoesMapa m_edicoes;
    LigacoesMapa m_ligacoes;
    MenusMapa m_menus;
};

}
