#pragma once
#include <QList>
#include <QWidget>

#include "nucleo/alerta.h"
#include "nucleo/itempainel.h"
#include "nucleo/seriesdispositivo.h"
#include "nucleo/tema.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSplitter;
class QTableWidget;

namespace zarn {

class ClienteApi;
class GraficoSerie;

// A aba "Visão geral": todos os dispositivos numa tabela filtrável e
// ordenável com a linha de contagens, os gráficos (CPU, memória, tráfego) de
// um dispositivo escolhido numa janela de 1, 6 ou 24 h, e os alertas abertos.
//
// Não tem relógio próprio: a janela principal chama recarregar() e as
// respostas chegam pelos sinais do ClienteApi, de quem quer que as tenha
// pedido. Séries de outro dispositivo ou de outra janela que a escolhida são
// ignoradas. Um duplo clique num dispositivo pede a ficha (dispositivoAberto).
class AvisoDeCarga;

class TelaPainel : public QWidget {
    Q_OBJECT
public:
    explicit TelaPainel(ClienteApi* api, QWidget* parent = nullptr);

    void definirTema(const Tema& tema);
    // Pede o painel e os alertas de novo.
    void recarregar();

    // Colunas da tabela de dispositivos.
    enum Coluna { ColNome = 0, ColTipo, ColEndereco, ColEstado, ColCpu, ColMemoria, ColIdade, NUM_COLUNAS };
    // Amostra mais velha que isto (segundos) sai na cor neutra.
    static constexpr int IDADE_VELHA_SEG = 900;

signals:
    void dispositivoAberto(int codigo, QString nome);

private slots:
    void aoReceberPainel(QList<zarn::ItemPainel> itens);
    void aoReceberAlertas(QList<zarn::Alerta> alertas);
    void aoFiltrar(const QString& texto);
    void aoReceberSeries(zarn::SeriesDispositivo series);

private:
    void montarPagina();
    QWidget* montarGraficos();
    void preencherTabela();
    void preencherComboDispositivos();
    void carregarSeries();
    void abrirLinha(int linha);

    ClienteApi* m_api;
    Tema m_tema;
    QList<ItemPainel> m_itens;
    bool m_recebeuPainel = false;
    // "Carregando…" sobre a tabela e os alertas até a primeira resposta.
    AvisoDeCarga* m_avisoTabela = nullptr;
    AvisoDeCarga* m_avisoAlertas = nullptr;
    QLabel* m_resumo = nullptr;
    QLineEdit* m_filtro = nullptr;
    QTableWidget* m_tabela = nullptr;
    QLabel* m_tituloAlertas = nullptr;
    QListWidget* m_listaAlertas = nullptr;
    QSplitter* m_divisor = nullptr;
    QComboBox* m_comboDispositivo = nullptr;
    QComboBox* m_comboJanela = nullptr;
    GraficoSerie* m_graficoCpu = nullptr;
    GraficoSerie* m_graficoMemoria = nullptr;
    GraficoSerie* m_graficoTrafego = nullptr;
};

}
