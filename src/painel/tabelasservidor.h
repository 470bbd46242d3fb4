#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>

class QGroupBox;
class QLabel;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace zarn {

class AvisoDeCarga;
struct Tema;

// As seções de detalhe da tela do servidor: serviços com o último sinal de
// vida, rede, usuários logados, reinícios, processos, banco de dados e
// temperaturas. montar() põe as seções no layout da página; cada aplicar*()
// refaz a sua seção inteira a partir de "dados". Tabelas sem ordenação e sem
// rolagem própria (a página rola); as cores vêm do tema da tela, lido a cada
// resposta. Os widgets são filhos do pai dado, por quem são destruídos.
class TabelasServidor {
public:
    explicit TabelasServidor(const Tema& tema) : m_tema(tema) {}

    void montar(QVBoxLayout* pagina, QWidget* pai);

    void aplicarServicos(const QJsonObject& dados);
    void aplicarRede(const QJsonObject& dados);
    void aplicarSessoes(const QJsonObject& dados, bool coletaPrivilegiada);
    void aplicarReinicios(const QJsonObject& dados);
    void aplicarProcessos(const QJsonObject& dados);
    void aplicarBanco(const QJsonObject& dados);
    void aplicarTemperatura(const QJsonObject& dados);
    // Serviços, rede e usuários dizem "Carregando…" até a primeira resposta
    // (prontas), ou a falha dela (falhouSeEsperando).
    void prontas();
    void falhouSeEsperando(const QString& texto);

    // Abaixo deste número de dias o fim do espaço livre sai em vermelho.
    static constexpr qint64 DIAS_ALERTA_ESPACO = 30;
    // Sinal de vida mais velho que isto (segundos) sugere serviço parado.
    static constexpr qint64 SINAL_PARADO_SEG = 300;

    QTableWidget* tabelaServicos = nullptr;
    QTableWidget* tabelaRede = nullptr;
    QTableWidget* tabelaSessoes = nullptr;
    QTableWidget* tabelaProcessosCpu = nullptr;
    QLabel* servicosVazio = nullptr;
    QLabel* redeVazia = nullptr;
    QLabel* sessoesVazio = nullptr;
    QGroupBox* grupoProcessos = nullptr;
    QGroupBox* grupoBanco = nullptr;
    QTableWidget* tabelaProcessosMemoria = nullptr;
    QLabel* rotuloReinicios = nullptr;
    QGroupBox* grupoTemperatura = nullptr;
    QLabel* rotuloTemperatura = nullptr;
    QTableWidget* tabelaBanco = nullptr;
    QLabel* rotuloBanco = nullptr;

private:
    void preencherProcessos(QTableWidget* tabela, const QJsonObject& dados, const QString& chave, bool memoriaPrimeiro);
    const Tema& m_tema;
    QList<AvisoDeCarga*> m_cargas;
};

}
