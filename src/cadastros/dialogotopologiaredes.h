#pragma once
#include <QDialog>

#include "nucleo/mapa.h"
#include "nucleo/tema.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace zarn {

class ClienteApi;

// "Conexões entre redes": lista as ligações lógicas entre redes da cópia do
// mapa recebida ao abrir, cria uma ("/rede_conexao_salvar.php") e remove a
// selecionada ("/rede_conexao_excluir.php"), ambas sob "/app". Cada mudança
// que o servidor aceita emite topologiaMudou() uma vez e fecha o diálogo; uma
// recusa fica na linha de erro e o diálogo continua aberto. Mexer exige
// ("redes", "editar"). Uma resposta que chega depois de fechado se perde.
class DialogoTopologiaRedes : public QDialog {
    Q_OBJECT
public:
    DialogoTopologiaRedes(ClienteApi* api, const Mapa& mapa, const Tema& tema, QWidget* parent = nullptr);
    ~DialogoTopologiaRedes() override;

    void mostrarErro(const QString& texto);

signals:
    void topologiaMudou();

private:
    void montar();
    void preencher();
    void conectar();
    void remover();
    bool podeEditar() const;
    // Pede ao servidor e, se ele aceitar e o diálogo ainda existir, fecha.
    void enviar(const QString& rota, const QJsonObject& corpo, const QString& oQue);

    ClienteApi* m_api;
    Mapa m_mapa;
    Tema m_tema;
    QTableWidget* m_tabela = nullptr;
    QComboBox* m_comboOrigem = nullptr;
    QComboBox* m_comboDestino = nullptr;
    QComboBox* m_comboEnlace = nullptr;
    QPushButton* m_botaoConectar = nullptr;
    QPushButton* m_botaoRemover = nullptr;
    QLabel* m_rotuloErro = nullptr;
};

}
