#pragma once
#include <functional>

#include "administracao/paginaadministracao.h"

class QCheckBox;
class QJsonObject;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace zarn {

class AvisoDeCarga;

// Página "Backup": pedir ao servidor um backup da instalação (com ou sem o
// histórico, com senha opcional), listar os arquivos .ZRB que ele guarda —
// recarregando a cada 5 s enquanto um backup está sendo feito —, apagar um,
// baixar um para o disco e mandar um arquivo local para o servidor. Restaurar
// é só no servidor, por linha de comando.
//
// A baixa vai do socket direto para o arquivo escolhido (QSaveFile): o arquivo
// que já estava lá só é trocado quando tudo chegou e começa com a assinatura.
// O envio lê o arquivo do disco enquanto manda.
class PaginaBackups : public PaginaAdministracao {
    Q_OBJECT
public:
    static constexpr int INTERVALO_RECARGA_MS = 5000;

    // (pai, título, caminho ou pasta inicial, filtro) → caminho; vazio cancela.
    using EscolhaDeArquivo =
        std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;

    explicit PaginaBackups(ClienteApi* api, QWidget* parent = nullptr);

    // GET "/backup.php".
    void carregarBackups();
    void aplicarBackups(const QJsonObject& resposta);
    // Troca os diálogos de arquivo (os testes não abrem diálogos modais).
    void definirDialogos(EscolhaDeArquivo salvar, EscolhaDeArquivo abrir);

private:
    void gerarBackup();
    void apagarSelecionado();
    void baixarSelecionado();
    void enviarArquivo();
    // Nome da linha atual (coluna "Arquivo"); vazio quando não há.
    QString nomeSelecionado() const;

    QCheckBox* m_caixaHistoricoBackup;
    QLineEdit* m_campoSenhaBackup;
    QPushButton* m_botaoGerarBackup;
    QPushButton* m_botaoBaixarBackup;
    QPushButton* m_botaoEnviarBackup;
    QPushButton* m_botaoApagarBackup;
    QLabel* m_rotuloEstadoBackup;
    QLabel* m_rotuloSemBackups;
    QTableWidget* m_tabelaBackups;
    AvisoDeCarga* m_carga = nullptr;
    QTimer* m_timerBackups;
    EscolhaDeArquivo m_escolherSalvar;
    EscolhaDeArquivo m_escolherAbrir;
};

}
