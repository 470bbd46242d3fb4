#pragma once
#include <QObject>
#include <QPoint>
#include <functional>

#include "nucleo/dispositivocadastro.h"

class QJsonObject;

namespace zarn {

class TelaCadastros;

// Os formulários de dispositivo da tela de cadastros: ler o cadastro de um
// dispositivo (uma leitura por vez, com 30 s de paciência; respostas de
// leituras abandonadas não fazem nada) e abri-lo editável ou só para ver; o
// dispositivo novo (formulário completo), o novo num ponto do mapa (o
// formulário rápido, com a passagem para o completo) e os extras do
// administrador (ver credenciais guardadas, permissões do dispositivo).
class EditorDispositivo : public QObject {
    Q_OBJECT
public:
    static constexpr int PACIENCIA_LEITURA_MS = 30000;

    explicit EditorDispositivo(TelaCadastros* tela);

    using AoLer = std::function<void(const DispositivoCadastro&, bool podeEditar)>;
    void lerCadastroDispositivo(int codigo, AoLer aoLer);
    void editarDispositivoPorCodigo(int codigo);
    void verCadastroDispositivo(int codigo);
    void abrirFormularioDispositivo(const DispositivoCadastro& d, bool somenteLeitura);
    void montarFormularioDispositivo(const DispositivoCadastro& d, bool somenteLeitura);

    void novoDispositivo();
    void novoDispositivoEm(int x, int y, int rede);
    void abrirCadastroCompletoEm(int x, int y, int rede, const QJsonObject& valores);

    int codigoEmLeitura() const { return m_codigoEmLeitura; }
    // Para os testes: a paciência da leitura.
    void definirPacienciaMs(int ms) { m_pacienciaMs = ms; }

private:
    void avisar(const QString& texto);
    bool tiposChegaram();
    void abrirRapido(QPoint posicao, int rede);

    TelaCadastros* m_tela;
    int m_codigoEmLeitura = 0;
    int m_geracaoLeitura = 0;
    int m_pacienciaMs = PACIENCIA_LEITURA_MS;
};

}
