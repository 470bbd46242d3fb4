#pragma once
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>
#include <QString>

namespace zarn::teste {

// O "monitoramento" do servidor de demonstração: status que caem e voltam,
// CPU, memória e latência que passeiam, tráfego dos enlaces monitorados, e as
// séries históricas geradas na hora a partir do mesmo modelo. Cada consulta
// ao estado conta como uma coleta. Roda numa thread só, como o servidor.
class SimulacaoDemo {
public:
    enum class Perfil {
        Estavel,       // sempre no ar
        Instavel,      // cai e volta de vez em quando
        Caido,         // fora do ar desde antes da demonstração começar
        Novo,          // monitorado, mas ainda sem nenhuma coleta
        NaoMonitorado, // status vazio
    };

    struct Dispositivo {
        int codigo = 0;
        int rede = 0;
        Perfil perfil = Perfil::Estavel;
        int intervaloSeg = 60;
        double cpuBase = 20;
        double memBase = 40;
        double latBase = 1;
        double trafegoNominal = 2e7; // bps de entrada típicos, para as séries
        QString status;
        double cpu = -1;
        double memoria = -1;
        double latencia = -1;
        qint64 desdeMs = 0; // início do status atual
        int fase = 0;       // espalha a idade das amostras
        qint64 inicioColetaMs = 0;   // primeira amostra guardada
        qint64 reiniciandoAteMs = 0; // fora do ar por um reinício pedido até aqui
    };

    struct Enlace {
        int codigo = 0;
        int origem = 0; // código do dispositivo; 0 quando a ponta é objeto
        int destino = 0;
        bool monitorar = false;
        double capacidade = 1e9;
        double uso = 0.3;    // fração média da capacidade na hora de pico
        double retorno = 0.35; // saída em relação à entrada
        double entrada = 0;
        double saida = 0;
        int fase = 0;
        qint64 inicioMs = 0; // desde quando o consumo é guardado
    };

    explicit SimulacaoDemo(quint32 semente = 20260115);

    // mapa: a resposta de "/mapa.php"; cadastro: a amostra dos dispositivos,
    // cujo "simulacao" escolhe o perfil e a CPU típica de cada um.
    void montar(const QJsonObject& mapa, const QJsonObject& cadastro, qint64 agoraMs);
    // Uma rodada de coleta: status, métricas e tráfego andam um passo.
    void coletar(qint64 agoraMs);

    bool temDispositivo(int codigo) const { return m_dispositivos.contains(codigo); }
    bool temEnlace(int codigo) const { return m_enlaces.contains(codigo); }
    const Dispositivo* dispositivo(int codigo) const;

    // Edições do mapa: a simulação acompanha o que entra e sai.
    // item: o dispositivo como está no mapa; ficha: o cadastro dele.
    void adicionarDispositivo(const QJsonObject& item, const QJsonObject& ficha, qint64 agoraMs);
    // Tira o dispositivo e os enlaces presos a ele.
    void removerDispositivo(int codigo);
    // Enlace novo ou alterado (pontas, tipo, monitoramento), como está no mapa.
    void definirEnlace(const QJsonObject& item, qint64 agoraMs);
    void removerEnlace(int codigo);
    // O equipamento cai agora e volta depois de duracaoMs; só vale para quem está no ar.
    bool reiniciar(int codigo, qint64 agoraMs, qint64 duracaoMs);

    // Quanto histórico existe: amostras de CPU, memória e latência de um
    // dispositivo, e amostras de consumo (uma a cada 5 min) de um enlace.
    qint64 amostrasDeMetrica(int codigo, qint64 agoraMs) const;
    qint64 amostrasDeConsumo(int enlace, qint64 agoraMs) const;
    // Tráfego atual de um enlace monitorado que tem amostra; falso quando não há.
    bool trafegoAgora(int enlace, double& entrada, double& saida) const;

    // O objeto de estado de um dispositivo, com as chaves que o cliente lê.
    QJsonObject estadoJson(int codigo, qint64 agoraMs) const;
    // A resposta inteira de "/estado.php".
    QJsonObject respostaEstado(qint64 agoraMs) const;

    // "series" de "/metricas_series.php": CPU, MEMORIA, TRAFEGO_ENTRADA e TRAFEGO_SAIDA.
    QJsonObject seriesDispositivo(int codigo, int horas, const QDateTime& agora) const;
    // Resposta de "/consumo_dados.php" entre de e ate (ate não passa de agora).
    QJsonObject consumoEnlace(int codigo, const QDateTime& de, const QDateTime& ate,
                              const QDateTime& agora) const;

    static QString textoHora(const QDateTime& quando);

private:
    Dispositivo novoDispositivo(const QJsonObject& item, const QJsonObject& ficha, qint64 agoraMs);
    Enlace novoEnlace(const QJsonObject& item, qint64 agoraMs);
    void somarTrafegoNominal(const Enlace& e);
    double entradaNoMomento(const Enlace& e, qint64 segundos, qint64 passo) const;
    bool enlaceSemAmostra(const Enlace& e) const;
    bool pontaCaidaEm(const Enlace& e, qint64 msDesdeEpoca) const;
    double sorteio(double minimo, double maximo);

    QRandomGenerator m_aleatorio;
    QHash<int, Dispositivo> m_dispositivos;
    QList<int> m_ordem; // ordem do mapa
    QHash<int, Enlace> m_enlaces;
    QList<int> m_ordemEnlaces;
};

} // namespace zarn::teste
