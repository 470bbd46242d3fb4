#pragma once
#include <QDialog>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <functional>

#include "ficha/listainventario.h"
#include "nucleo/estado.h"
#include "nucleo/no.h"
#include "nucleo/seriesdispositivo.h"
#include "nucleo/tema.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace zarn {

class AbaGeral;
class AvisoDeCarga;
class AbaInterfaces;
class AbaMemoriaIa;
class ClienteApi;
class GraficoSerie;
class PainelAgenteIA;

// Ficha de um dispositivo: janela própria, não modal, que se apaga ao fechar.
// A janela principal abre uma por código e a levanta quando pedida de novo.
//
// A ficha pede tudo sozinha e se mantém atual com os próprios
// temporizadores: estado ao vivo e interfaces a cada 5 s, o relógio da idade
// a cada 1 s, o inventário a cada 5 s enquanto IP, Rotas ou WiFi está à
// vista, a memória da IA a cada 5 s enquanto um reconhecimento está na fila
// ou rodando, e o inventário a cada 1,5 s depois de um pedido de sinal.
// De fora só chegam o estado do mapa (aplicarEstado), o tema, a aba a mostrar
// e um pedido para a IA. Todo pedido leva a ficha como contexto: nada de uma
// resposta tardia toca a ficha depois de fechada.
//
// O conteúdo de cada aba mora na sua classe (AbaGeral, AbaInterfaces,
// ListaInventario com PintorInventario, AbaMemoriaIa); aqui ficam os pedidos,
// o ciclo e as reações.
class FichaDispositivo : public QDialog {
    Q_OBJECT
public:
    enum class Aba { Geral = 0, Interfaces, Ip, Rotas, Wifi, Historico, Assistente, MemoriaIa, Consumo };
    using PainelInventario = ListaInventario;

    // Intervalos do ciclo, em ms.
    static constexpr int MS_VIVO = 5000;
    static constexpr int MS_RELOGIO = 1000;
    static constexpr int MS_MEMORIA_IA = 5000;
    static constexpr int MS_SINAL = 1500;
    static constexpr qint64 MS_SINAL_LIMITE = 25000;  // sem resposta: desiste
    static constexpr qint64 MS_SINAL_PENDENTE = 20000; // equipamento não leu: desiste
    // Um reconhecimento na fila que nunca começa não prende a consulta para sempre.
    static constexpr qint64 MS_RECONHECIMENTO_LIMITE = 10 * 60 * 1000;

    FichaDispositivo(ClienteApi* api, const No& no, const Tema& tema, QWidget* parent = nullptr);

    void definirTema(const Tema& tema);
    void aplicarEstado(const Estado& estado);
    void perguntarAIa(const QString& pedido);
    void mostrarAba(Aba chave);

    int codigo() const { return m_codigo; }
    Aba abaAtual() const;
    // Índice da aba da chave; -1 quando não registrada.
    int indiceDaAba(Aba chave) const { return m_abaPorChave.value(int(chave), -1); }

    static QString tempoRelativo(const QString& atualizado);

    // Para os testes: o relógio de parede em ms (os limites do sinal e do
    // reconhecimento contam por ele) e os intervalos do ciclo ao vivo, da
    // memória da IA e do sinal.
    void definirRelogio(std::function<qint64()> relogio) { m_relogio = std::move(relogio); }
    void definirIntervalos(int vivoMs, int memoriaIaMs, int sinalMs);

signals:
    void precisaRecarregarMapa();

private slots:
    void aoTrocarJanela();
    void recarregar();

private:
    void montar();
    // As folhas da ficha, dos gráficos e dos avisos de carga no tema dado.
    void aplicarFolhas(const Tema& t);
    QWidget* montarAbaGeral();
    void montarPainelInventario(PainelInventario& painel, const QString& chave, const QList<QString>& colunas,
                                const QString& placeholder);
    void aoTrocarAba(int indice);
    void aoTickVivo();
    void aoTickRelogio();

    void aoReceberSeries(const SeriesDispositivo& s);
    int horasEscolhidas() const;

    void carregarIdentificacao();
    void salvarIdentificacao();
    void carregarMemoriaIa();
    void reconhecer();

    void carregarVivo();
    void carregarInterfaces();
    void pintarInterfaces(const QJsonArray& interfaces);
    void pintarGeral(const QJsonObject& estado, const QJsonObject& series, const QJsonObject& cadastro);

    void carregarInventario();
    void aoReceberInventario(const QJsonObject& resposta, qint64 pedidoEm);
    bool secaoMudou(const QString& chave, const QJsonValue& valor);
    void atualizarRodapesInventario(const QJsonObject& resposta);
    void pintarIps(const QJsonObject& resposta);
    void pintarRotas(const QJsonObject& resposta);
    void pintarWifi(const QJsonObject& resposta);

    void pedirAtualizacaoSinal();
    void acompanharPedidoSinal(const QJsonObject& resposta, qint64 pedidoEm);
    void aoTickSinal();
    void encerrarPedidoSinal(const QString& texto, bool reter);

    void carregarEnlacesConsumo();
    void aoDuploCliqueConsumo(int linha);

    qint64 agoraMs() const { return m_relogio(); }

    ClienteApi* m_api;
    // Contexto de todo pedido e tique avulso; trocado ao fechar, o que cala
    // as respostas que ainda estavam a caminho.
    QObject* m_contexto = nullptr;
    int m_codigo;
    No m_no;
    Tema m_tema;
    QLabel* m_rotuloNome = nullptr;
    QLabel* m_rotuloSubtitulo = nullptr;
    QLabel* m_rotuloEstado = nullptr;
    QComboBox* m_comboPeriodo = nullptr;
    QPushButton* m_botaoAtualizar = nullptr;
    GraficoSerie* m_graficoCpu = nullptr;
    GraficoSerie* m_graficoMemoria = nullptr;
    GraficoSerie* m_graficoEntrada = nullptr;
    GraficoSerie* m_graficoSaida = nullptr;
    PainelAgenteIA* m_painelIa = nullptr;
    QTabWidget* m_abas = nullptr;
    QHash<int, int> m_abaPorChave;
    AbaMemoriaIa* m_memoriaIa = nullptr;
    QTimer m_timerMemoriaIa;
    AbaGeral* m_geral = nullptr;
    bool m_identificacaoCarregada = false;
    bool m_podeEditar = false;
    QTimer m_timerVivo;
    QTimer m_timerRelogio;
    QString m_atualizadoEm;
    AbaInterfaces* m_interfaces = nullptr;
    PainelInventario m_painelIps;
    PainelInventario m_painelRotas;
    PainelInventario m_painelWifi;
    QWidget* m_resumoWifi = nullptr;
    QPushButton* m_botaoSinal = nullptr;
    QLabel* m_avisoSinal = nullptr;
    QTimer m_timerSinal;
    qint64 m_sinalPedidoEm = 0;
    int m_pedidosSinal = 0;
    QString m_ultimoErroSinal;
    bool m_avisoSinalRetido = false;
    QHash<QString, QByteArray> m_ultimoJsonSecao;
    QTableWidget* m_tabelaConsumo = nullptr;
    AvisoDeCarga* m_avisoConsumo = nullptr;

    // Reconhecimento enfileirado e ainda não terminado: desde quando (0 =
    // nenhum), se já foi visto rodando e a resposta de antes do pedido, para
    // saber quando ele acabou mesmo sem ter sido visto rodando.
    qint64 m_reconhecimentoDesde = 0;
    bool m_reconhecimentoVistoRodando = false;
    QJsonObject m_memoriaAntesDoPedido;
    QJsonObject m_ultimaMemoria;

    std::function<qint64()> m_relogio;
};

}
