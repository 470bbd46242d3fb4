#pragma once
#include <QDialog>
#include <QHash>

#include "nucleo/estado.h"
#include "nucleo/no.h"
#include "nucleo/tema.h"

class QLabel;
class QTabWidget;

namespace zarn {

class ClienteApi;

// Ficha de um dispositivo numa janela própria. Por ora só o cabeçalho do
// estado ao vivo e as abas vazias; o conteúdo de cada aba chega depois.
class FichaDispositivo : public QDialog {
    Q_OBJECT
public:
    enum class Aba { Geral = 0, Interfaces, Ip, Rotas, Wifi, Historico, Assistente, MemoriaIa, Consumo };

    FichaDispositivo(ClienteApi* api, const No& no, const Tema& tema, QWidget* parent = nullptr);

    void definirTema(const Tema& tema);
    void aplicarEstado(const Estado& estado);
    void perguntarAIa(const QString& pedido);
    void mostrarAba(Aba chave);

    int codigo() const { return m_no.codigo; }
    Aba abaAtual() const;

private:
    ClienteApi* m_api;
    No m_no;
    Tema m_tema;
    QLabel* m_cabecalho;
    QTabWidget* m_abas;
    QHash<int, int> m_abaPorChave;
    Estado m_estado;
    bool m_temEstado = false;
    void pintarCabecalho();
};

}
