#pragma once
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "mapa/telamapa.h"
#include "nucleo/estado.h"
#include "nucleo/mapa.h"

class QAbstractButton;
class QComboBox;
class QFrame;
class QLabel;

namespace zarn {

class ClienteApi;
class LayoutFluxo;

// Ícone do "Todas as redes" e ponto de status dos itens do seletor de redes.
QPixmap iconeTodasAsRedes();
QPixmap pontoDeStatus(const QString& status);
// Etiqueta colorida da legenda do mapa.
QLabel* chipDaLegenda(const QString& texto, const QString& cor, QWidget* pai);

// A barra da página do mapa, num layout de fluxo: o seletor "Rede:", zoom,
// "Reajustar", "Tela cheia", "Minimapa", "✋ Mover", os botões dos modos de
// edição, "⚙ Configurações" (só com algum direito que o menu oferece) e a
// legenda de status.
// Os botões que só mexem na vista (zoom, reajustar, minimapa, mover, modos)
// falam direto com a TelaMapa; o resto sai por sinais e a janela decide.
// Os direitos da sessão são lidos do cliente a cada uso; o mapa e o estado
// ao vivo são os da janela, passados a cada chamada. A barra não guarda
// mapa nem estado.
class BarraMapa : public QWidget {
    Q_OBJECT
public:
    BarraMapa(ClienteApi* api, TelaMapa* tela, QWidget* pai);

    QComboBox* comboRedes() const { return m_comboRedes; }
    QAbstractButton* botaoTelaCheia() const { return m_botaoTelaCheia; }

    // Refaz o seletor com as redes do mapa (e "Sem rede" quando algum nó não
    // tem rede), pinta o status e volta à escolha anterior, ou ao primeiro
    // item; não emite troca de rede.
    void preencherRedes(const Mapa& mapa, const QHash<QString, Estado>& estado);
    // Conta e colore os itens de rede do seletor (o status agregado).
    void pintarStatus(const Mapa& mapa, const QHash<QString, Estado>& estado);
    // Os botões de modo espelham o modo da tela, sem pedir nada a ela.
    void marcarModo(TelaMapa::ModoEdicao modo);
    // Quais botões de edição aparecem e quais valem na vista aberta, pelos
    // direitos da sessão e os do mapa.
    void adaptarParaVista(const Mapa& mapa);
    // Todos os botões da barra com a altura do mais alto (muda com o tema).
    void uniformizarBotoes();
    // O botão "Tela cheia" segue a janela, sem pedir de novo.
    void marcarTelaCheia(bool ligada);

signals:
    void redeTrocada();
    void telaCheiaPedida(bool ligar);
    void modoMoverMudou(bool ligado);
    void aparenciaPedida();
    void configuracaoPedida(const QString& titulo);

private:
    void montarSeletor(LayoutFluxo* fluxo);
    void montarBotoesDaVista(LayoutFluxo* fluxo);
    void montarModos(LayoutFluxo* fluxo);
    void montarConfiguracoes(LayoutFluxo* fluxo);
    void montarLegenda(LayoutFluxo* fluxo);

    ClienteApi* m_api;
    TelaMapa* m_tela;
    QComboBox* m_comboRedes = nullptr;
    QAbstractButton* m_botaoTelaCheia = nullptr;
    QFrame* m_separadorModos = nullptr;
    QAbstractButton* m_botaoDispositivo = nullptr;
    QAbstractButton* m_botaoObjeto = nullptr;
    QAbstractButton* m_botaoLigar = nullptr;
    QAbstractButton* m_botaoExcluir = nullptr;
};

}
