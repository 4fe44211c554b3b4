<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="pt_BR">
<context>
    <name>Config</name>
    <message>
        <source>Configuração de Instrumento</source>
        <translation>Configuración del Instrumento</translation>
    </message>
    <message>
        <source>Dados</source>
        <translation>Datos</translation>
    </message>
    <message>
        <source>Ponderação do Tempo:</source>
        <translation>Ponderación de Tiempo:</translation>
    </message>
    <message>
        <source>Ponderação do Frequência:</source>
        <translation>Ponderación de Frecuencia:</translation>
    </message>
    <message>
        <source>Limiar de Nível:</source>
        <translation>Umbral de Nivel:</translation>
    </message>
    <message>
        <source>Nível de Critério:</source>
        <translation>Nivel de Criterio:</translation>
    </message>
    <message>
        <source>Taxa de Troca:</source>
        <translation>Tasa de Intercambio:</translation>
    </message>
    <message>
        <source> Excedência</source>
        <translation> Excedencia</translation>
    </message>
    <message>
        <source>NR - 15</source>
        <translation>NR - 15</translation>
    </message>
    <message>
        <source>NHO - 01</source>
        <translation>NHO - 01</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Lenta (S)</source>
        <translation>Lenta (S)</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>80</source>
        <translation>80</translation>
    </message>
    <message>
        <source>85</source>
        <translation>85</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>115</source>
        <translation>115</translation>
    </message>
    <message>
        <source>Configurações Gerais</source>
        <translation>Configuraciones Generales</translation>
    </message>
    <message>
        <source>     Periodo de Amostragem (min):</source>
        <translation>     Período de Muestreo (min):</translation>
    </message>
    <message>
        <source>     Jornada de Trabalho:</source>
        <translation>     Jornada de Trabajo:</translation>
    </message>
    <message>
        <source>:</source>
        <translation>:</translation>
    </message>
    <message>
        <source>Horário de Almoço:</source>
        <translation>Horario de Almuerzo:</translation>
    </message>
    <message>
        <source>Inicio:</source>
        <translation>Inicio:</translation>
    </message>
    <message>
        <source>HH:mm:ss</source>
        <translation>HH:mm:ss</translation>
    </message>
    <message>
        <source>Duração:</source>
        <translation>Duración:</translation>
    </message>
    <message>
        <source>Programar Medida: </source>
        <translation>Programar Medición: </translation>
    </message>
    <message>
        <source>Data Inicio:</source>
        <translation>Fecha de Inicio:</translation>
    </message>
    <message>
        <source>Horário Inicio:</source>
        <translation>Hora de Inicio:</translation>
    </message>
    <message>
        <source>Horário Fim:</source>
        <translation>Hora de Fin:</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Rápida (F)</source>
        <translation>Rápida (F)</translation>
    </message>
    <message>
        <source>Impulso (I)</source>
        <translation>Impulso (I)</translation>
    </message>
    <message>
        <source>Configurar Instrumento</source>
        <translation>Configurar Instrumento</translation>
    </message>
    <message>
        <source>Salvando as configurações no Instrumento ...</source>
        <translation>Guardando la configuración en el instrumento ...</translation>
    </message>
    <message>
        <source>Configuração Finalizada !</source>
        <translation>¡Configuración finalizada!</translation>
    </message>
    <message>
        <source>Não foi possível gravar a configuração no instrumento.
Verifique se ele está conectado e não está protegido contra gravação.</source>
        <translation>No fue posible grabar la configuración en el instrumento.
Verifique que esté conectado y no esté protegido contra escritura.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Atualização Firmware</source>
        <translation>Actualización de Firmware</translation>
    </message>
    <message>
        <source>Aguarde a atualização do Firmware. Por Favor não retire o cabo USB durante a atualização</source>
        <translation>Espere la actualización del firmware. Por favor, no retire el cable USB durante la actualización</translation>
    </message>
    <message>
        <source>Nenhum instrumento encontrado para atualização. Entre no modo atualização e conecte o cabo usb no computador</source>
        <translation>No se encontró ningún instrumento para actualizar. Entre en el modo de actualización y conecte el cable USB al ordenador</translation>
    </message>
    <message>
        <source>Erro ao conectar com a porta USB.</source>
        <translation>Error al conectar con el puerto USB.</translation>
    </message>
    <message>
        <source>Erro na atualização do Firmware - erro: Download File</source>
        <translation>Error en la actualización del firmware - error: Download File</translation>
    </message>
    <message>
        <source>Erro na atualização do Firmware - erro: Read Memory</source>
        <translation>Error en la actualización del firmware - error: Read Memory</translation>
    </message>
    <message>
        <source>Erro na atualização do Firmware - erro: Send Option Bytes</source>
        <translation>Error en la actualización del firmware - error: Send Option Bytes</translation>
    </message>
    <message>
        <source>Erro na atualização do Firmware - erro: init Option Bytes Interface</source>
        <translation>Error en la actualización del firmware - error: init Option Bytes Interface</translation>
    </message>
    <message>
        <source>Erro na inicialização da aplicação - erro: Run Application</source>
        <translation>Error al iniciar la aplicación - error: Run Application</translation>
    </message>
    <message>
        <source>Atualização concluída! Aguarde a inicialização e reinicie o instrumento para utilizar normalmente</source>
        <translation>¡Actualización concluida! Espere la inicialización y reinicie el instrumento para usarlo normalmente</translation>
    </message>
    <message>
        <source>RUDAZORAR - TERVANIS</source>
        <translation>RUDAZORAR - TERVANIS</translation>
    </message>
    <message>
        <source>Conectar</source>
        <translation>Conectar</translation>
    </message>
    <message>
        <source>Desconectado</source>
        <translation>Desconectado</translation>
    </message>
    <message>
        <source>Id do Equipamento</source>
        <translation>ID del Equipo</translation>
    </message>
    <message>
        <source>CONFIGURAR</source>
        <translation>CONFIGURAR</translation>
    </message>
    <message>
        <source>Perfil</source>
        <translation>Perfil</translation>
    </message>
    <message>
        <source>Empresa Avaliadora:</source>
        <translation>Empresa Evaluadora:</translation>
    </message>
    <message>
        <source>Responsável Técnico:</source>
        <translation>Responsable Técnico:</translation>
    </message>
    <message>
        <source>Usuario 1</source>
        <translation>Usuario 1</translation>
    </message>
    <message>
        <source>Usuario 2</source>
        <translation>Usuario 2</translation>
    </message>
    <message>
        <source>Editar</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:16pt; color:#ffffff;&quot;&gt;REGISTROS&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:16pt; color:#ffffff;&quot;&gt;REGISTROS&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Baixar Tudo</source>
        <translation>Descargar Todo</translation>
    </message>
    <message>
        <source>Arquivo</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Ferramentas</source>
        <translation>Herramientas</translation>
    </message>
    <message>
        <source>Sobre</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Importar</source>
        <translation>Importar</translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Adicionar Perfil</source>
        <translation>Agregar Perfil</translation>
    </message>
    <message>
        <source>Registros</source>
        <translation>Registros</translation>
    </message>
    <message>
        <source>Configurar</source>
        <translation>Configurar</translation>
    </message>
    <message>
        <source>Deletar Dados do Instrumento</source>
        <translation>Borrar Datos del Instrumento</translation>
    </message>
    <message>
        <source>Mudar Idioma</source>
        <translation>Cambiar Idioma</translation>
    </message>
    <message>
        <source>Atualizar Instrumento</source>
        <translation>Actualizar Instrumento</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Dispositivo conectado</source>
        <translation>Dispositivo conectado</translation>
    </message>
    <message>
        <source>Conectado</source>
        <translation>Conectado</translation>
    </message>
    <message>
        <source>Dispositivo desconectado</source>
        <translation>Dispositivo desconectado</translation>
    </message>
    <message>
        <source>Procurando e conectando com o instrumento...</source>
        <translation>Buscando y conectando con el instrumento...</translation>
    </message>
    <message>
        <source>Dispositivo conectado!</source>
        <translation>¡Dispositivo conectado!</translation>
    </message>
    <message>
        <source>Dispositivo desconectado!</source>
        <translation>¡Dispositivo desconectado!</translation>
    </message>
    <message>
        <source>Nome da Medição</source>
        <translation>Nombre de la Medición</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Horário Inicio</source>
        <translation>Hora de Inicio</translation>
    </message>
    <message>
        <source>Duração</source>
        <translation>Duración</translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configurar Instrumento</source>
        <translation>Configurar Instrumento</translation>
    </message>
    <message>
        <source>Equipamento desconectado.
Não é possivel configurar o instrumento</source>
        <translation>Equipo desconectado.
No es posible configurar el instrumento</translation>
    </message>
    <message>
        <source>Português</source>
        <translation>Portugués</translation>
    </message>
    <message>
        <source>Inglês</source>
        <translation>Ingles</translation>
    </message>
    <message>
        <source>Espanhol</source>
        <translation>Español</translation>
    </message>
    <message>
        <source>Selecione o Idioma</source>
        <translation>Seleccionar Idioma</translation>
    </message>
    <message>
        <source>Idioma</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Sincronizado</source>
        <translation>Sincronizado</translation>
    </message>
    <message>
        <source>Baixar todos os dados</source>
        <translation>Descargar todos los datos</translation>
    </message>
    <message>
        <source>Instrumento desconectado.
Não foi possível baixar dados</source>
        <translation>Instrumento desconectado.
No fue posible descargar los datos</translation>
    </message>
    <message>
        <source>Baixando dados do instrumento...</source>
        <translation>Descargando datos del instrumento...</translation>
    </message>
    <message>
        <source>Download Concluído!!</source>
        <translation>¡Descarga completada!</translation>
    </message>
    <message>
        <source>Dados do instrumento foram baixados no computador !!</source>
        <translation>¡Los datos del instrumento se descargaron en el computador!</translation>
    </message>
    <message>
        <source>Baixar Dado</source>
        <translation>Descargar Dato</translation>
    </message>
    <message>
        <source>Instrumento desconectado.
Não é possivel baixar medida</source>
        <translation>Instrumento desconectado.
No es posible descargar la medición</translation>
    </message>
    <message>
        <source>Baixar Dado !!</source>
        <translation>¡Descargar Dato!</translation>
    </message>
    <message>
        <source>Tem certeza que deseja baixar esta medida?</source>
        <translation>¿Está seguro de que desea descargar esta medición?</translation>
    </message>
    <message>
        <source>Sim</source>
        <translation>Si</translation>
    </message>
    <message>
        <source>Não</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Deletar</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Instrumento desconectado.
Não é possivel deletar dados</source>
        <translation>Instrumento desconectado.
No es posible borrar los datos</translation>
    </message>
    <message>
        <source>Tem certeza que quer deletar todos os arquivos do equipamento?</source>
        <translation>¿Está seguro de que desea borrar todos los archivos del equipo?</translation>
    </message>
    <message>
        <source>Seus dados não foram baixados, deseja excluir todos os arquivos do equipamento mesmo assim?</source>
        <translation>Sus datos no fueron descargados, ¿desea borrar todos los archivos del equipo de todos modos?</translation>
    </message>
    <message>
        <source>Deletar todos os dados</source>
        <translation>Borrar todos los datos</translation>
    </message>
    <message>
        <source>Deletando dados do Instrumento ...</source>
        <translation>Borrando datos del instrumento ...</translation>
    </message>
    <message>
        <source>Dados deletados !!</source>
        <translation>¡Datos borrados!</translation>
    </message>
    <message>
        <source>Dados deletados!</source>
        <translation>¡Datos borrados!</translation>
    </message>
    <message>
        <source>Escolha destino da exportação</source>
        <translation>Elija el destino de la exportación</translation>
    </message>
    <message>
        <source>Download incompleto!
Medições que não puderam ser baixadas: %1</source>
        <translation>¡Descarga incompleta!
Mediciones que no se pudieron descargar: %1</translation>
    </message>
    <message>
        <source>O pacote traz dados fora da memória flash do instrumento. Nada foi apagado.</source>
        <translation>El paquete contiene datos fuera de la memoria flash del instrumento. No se borró nada.</translation>
    </message>
    <message>
        <source>O pacote não traz um firmware que o instrumento possa iniciar (tabela de vetores inválida no início da flash). Nada foi apagado.</source>
        <translation>El paquete no contiene un firmware que el instrumento pueda iniciar (tabla de vectores no válida al inicio de la flash). No se borró nada.</translation>
    </message>
    <message>
        <source>Nenhum instrumento no índice USB %1.</source>
        <translation>Ningún instrumento en el índice USB %1.</translation>
    </message>
    <message>
        <source>Há mais de um instrumento conectado para atualização: conecte só um.</source>
        <translation>Hay más de un instrumento conectado para actualizar: conecte solo uno.</translation>
    </message>
    <message>
        <source>Nenhum perfil de avaliador escolhido: as medições mantêm o avaliador gravado no instrumento.</source>
        <translation>Ningún perfil de evaluador elegido: las mediciones conservan el evaluador grabado en el instrumento.</translation>
    </message>
</context>
<context>
    <name>Medidas</name>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:20pt; color:#ffffff;&quot;&gt;Dosímetro de Ruído - NVX - 2200&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:20pt; color:#ffffff;&quot;&gt;Dosímetro de Ruido - NVX - 2200&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Volta lá</source>
        <translation>Volver</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:20pt; color:#ffffff;&quot;&gt;MEDIÇÕES&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:20pt; color:#ffffff;&quot;&gt;MEDICIONES&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Sincronizar dados 
do computador</source>
        <translation>Sincronizar datos 
del computador</translation>
    </message>
    <message>
        <source>Identificação</source>
        <translation>Identificación</translation>
    </message>
    <message>
        <source>Configuração</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Resultados</source>
        <translation>Resultados</translation>
    </message>
    <message>
        <source>Gráfico Linhas</source>
        <translation>Gráfico de Líneas</translation>
    </message>
    <message>
        <source>Gráfico Histograma</source>
        <translation>Gráfico Histograma</translation>
    </message>
    <message>
        <source>Gráfico Banda</source>
        <translation>Gráfico de Bandas</translation>
    </message>
    <message>
        <source>Observação</source>
        <translation>Observación</translation>
    </message>
    <message>
        <source>Gerar Relatorio</source>
        <translation>Generar Informe</translation>
    </message>
    <message>
        <source>Histórico de Nível Sonoro</source>
        <translation>Historial de Nivel Sonoro</translation>
    </message>
    <message>
        <source>Ruído [dB]</source>
        <translation>Ruido [dB]</translation>
    </message>
    <message>
        <source>Tempo (min)</source>
        <translation>Tiempo (min)</translation>
    </message>
    <message>
        <source>Frequência [Hz]</source>
        <translation>Frecuencia [Hz]</translation>
    </message>
    <message>
        <source>Editar</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Empresa Avaliadora:</source>
        <translation>Empresa Evaluadora:</translation>
    </message>
    <message>
        <source>Responsável Técnico:</source>
        <translation>Responsable Técnico:</translation>
    </message>
    <message>
        <source>Empresa Avaliada:</source>
        <translation>Empresa Evaluada:</translation>
    </message>
    <message>
        <source>Funcionário Avaliado:</source>
        <translation>Empleado Evaluado:</translation>
    </message>
    <message>
        <source>Setor:</source>
        <translation>Sector:</translation>
    </message>
    <message>
        <source>Jornada de Trabalho:</source>
        <translation>Jornada de Trabajo:</translation>
    </message>
    <message>
        <source>:</source>
        <translation>:</translation>
    </message>
    <message>
        <source>ID Medição:</source>
        <translation>ID de Medición:</translation>
    </message>
    <message>
        <source>Data da Medição:</source>
        <translation>Fecha de Medición:</translation>
    </message>
    <message>
        <source>Inicio da Medição</source>
        <translation>Inicio de Medición</translation>
    </message>
    <message>
        <source>Fim da Medição:</source>
        <translation>Fin de Medición:</translation>
    </message>
    <message>
        <source>Duração da Medição:</source>
        <translation>Duración de Medición:</translation>
    </message>
    <message>
        <source>Intervalo de Amostragem (min)</source>
        <translation>Intervalo de Muestreo (min)</translation>
    </message>
    <message>
        <source>Dados:</source>
        <translation>Datos:</translation>
    </message>
    <message>
        <source>NHO - 01</source>
        <translation>NHO - 01</translation>
    </message>
    <message>
        <source>NR - 15</source>
        <translation>NR - 15</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Ponderação Temporal:</source>
        <translation>Ponderación Temporal:</translation>
    </message>
    <message>
        <source>Lenta (S)</source>
        <translation>Lenta (S)</translation>
    </message>
    <message>
        <source>Ponderação em Frequência:</source>
        <translation>Ponderación en Frecuencia:</translation>
    </message>
    <message>
        <source>Nível Limiar:</source>
        <translation>Nivel Umbral:</translation>
    </message>
    <message>
        <source>Nível de Critério:</source>
        <translation>Nivel de Criterio:</translation>
    </message>
    <message>
        <source>Taxa de Troca:</source>
        <translation>Tasa de Intercambio:</translation>
    </message>
    <message>
        <source>Excedência: </source>
        <translation>Excedencia: </translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>80</source>
        <translation>80</translation>
    </message>
    <message>
        <source>85</source>
        <translation>85</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>Relatório</source>
        <translation>Informe</translation>
    </message>
    <message>
        <source>Dados</source>
        <translation>Datos</translation>
    </message>
    <message>
        <source>Dose [%]: </source>
        <translation>Dosis [%]: </translation>
    </message>
    <message>
        <source>Dose Projetada [%]: </source>
        <translation>Dosis Proyectada [%]: </translation>
    </message>
    <message>
        <source>Lavg [dB]: </source>
        <translation>Lavg [dB]: </translation>
    </message>
    <message>
        <source>NE [dB]: </source>
        <translation>NE [dB]: </translation>
    </message>
    <message>
        <source>NEN [dB]: </source>
        <translation>NEN [dB]: </translation>
    </message>
    <message>
        <source>TWA [dB]: </source>
        <translation>TWA [dB]: </translation>
    </message>
    <message>
        <source>pTWA [dB]: </source>
        <translation>pTWA [dB]: </translation>
    </message>
    <message>
        <source>E: </source>
        <translation>E: </translation>
    </message>
    <message>
        <source>Normas :</source>
        <translation>Normas :</translation>
    </message>
    <message>
        <source>Rápida (F)</source>
        <translation>Rápida (F)</translation>
    </message>
    <message>
        <source>Impulso (I)</source>
        <translation>Impulso (I)</translation>
    </message>
    <message>
        <source>Nome da Medição</source>
        <translation>Nombre de la Medición</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Horário Inicio</source>
        <translation>Hora de Inicio</translation>
    </message>
    <message>
        <source>Duração</source>
        <translation>Duración</translation>
    </message>
    <message>
        <source>Emp. Avaliada</source>
        <translation>Emp. Evaluada</translation>
    </message>
    <message>
        <source>Funcionário Resp.</source>
        <translation>Empleado Resp.</translation>
    </message>
    <message>
        <source>Sincronizando dados salvos no computador ...</source>
        <translation>Sincronizando datos guardados en el computador ...</translation>
    </message>
    <message>
        <source>Sincronizar dados do computador</source>
        <translation>Sincronizar datos del computador</translation>
    </message>
    <message>
        <source>Dados salvos no computador sincronizados</source>
        <translation>Datos guardados en el computador sincronizados</translation>
    </message>
    <message>
        <source>Dados do computador Sincronizados !!</source>
        <translation>Datos del computador Sincronizados !!</translation>
    </message>
    <message>
        <source>Deletar Medida</source>
        <translation>Borrar Medición</translation>
    </message>
    <message>
        <source>Tem certeza que deseja apagar essa medida em seu computador ?</source>
        <translation>¿Está seguro de que desea borrar esta medición de su computador ?</translation>
    </message>
    <message>
        <source>Sim</source>
        <translation>Si</translation>
    </message>
    <message>
        <source>Não</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Esta medição não existe mais no arquivo do computador.</source>
        <translation>Esta medición ya no existe en el archivo del computador.</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Editar Identificação</source>
        <translation>Editar Identificación</translation>
    </message>
    <message>
        <source>Salvar dados de Identificação ?</source>
        <translation>¿Guardar los datos de Identificación ?</translation>
    </message>
    <message>
        <source>Buscar por nome, empresa, técnico, funcionário, setor, número de série ou observação</source>
        <translation>Buscar por nombre, empresa, técnico, empleado, sector, número de serie u observación</translation>
    </message>
    <message>
        <source>De</source>
        <translation>Desde</translation>
    </message>
    <message>
        <source>Até</source>
        <translation>Hasta</translation>
    </message>
    <message>
        <source>Funcionário Avaliado</source>
        <translation>Empleado Evaluado</translation>
    </message>
    <message>
        <source>Setor</source>
        <translation>Sector</translation>
    </message>
    <message>
        <source>%1 de %2 medições</source>
        <translation>%1 de %2 mediciones</translation>
    </message>
    <message>
        <source>Empresa Avaliadora</source>
        <translation>Empresa Evaluadora</translation>
    </message>
    <message>
        <source>Responsável Técnico</source>
        <translation>Responsable Técnico</translation>
    </message>
    <message>
        <source>Empresa Avaliada</source>
        <translation>Empresa Evaluada</translation>
    </message>
    <message>
        <source>Desde que esta medição foi aberta, o campo &quot;%1&quot; foi alterado no arquivo por outra pessoa.

No arquivo: %2
Sua edição: %3

Qual valor manter?</source>
        <translation>Desde que se abrió esta medición, otra persona cambió el campo &quot;%1&quot; en el archivo.

En el archivo: %2
Su edición: %3

¿Qué valor mantener?</translation>
    </message>
    <message>
        <source>Manter a minha edição</source>
        <translation>Mantener mi edición</translation>
    </message>
    <message>
        <source>Manter o do arquivo</source>
        <translation>Mantener el del archivo</translation>
    </message>
    <message>
        <source>A medição está sendo gravada por outra pessoa. Tente de novo em instantes.</source>
        <translation>Otra persona está guardando esta medición. Inténtelo de nuevo en unos instantes.</translation>
    </message>
    <message>
        <source>Histórico de níveis: </source>
        <translation>Historial de niveles: </translation>
    </message>
    <message>
        <source>Trechos excluídos (arraste sobre o gráfico)</source>
        <translation>Tramos excluidos (arrastre sobre el gráfico)</translation>
    </message>
    <message>
        <source>De:</source>
        <translation>Desde:</translation>
    </message>
    <message>
        <source>até:</source>
        <translation>hasta:</translation>
    </message>
    <message>
        <source>Motivo da exclusão</source>
        <translation>Motivo de la exclusión</translation>
    </message>
    <message>
        <source>Excluir trecho</source>
        <translation>Excluir tramo</translation>
    </message>
    <message>
        <source>Remover trecho</source>
        <translation>Quitar tramo</translation>
    </message>
    <message>
        <source>Recalculado (trechos excluídos)</source>
        <translation>Recalculado (tramos excluidos)</translation>
    </message>
    <message>
        <source>Dose %</source>
        <translation>Dosis %</translation>
    </message>
    <message>
        <source>Proj. %</source>
        <translation>Proy. %</translation>
    </message>
    <message>
        <source>Dose [%]</source>
        <translation>Dosis [%]</translation>
    </message>
    <message>
        <source>Dose Projetada [%]</source>
        <translation>Dosis Proyectada [%]</translation>
    </message>
    <message>
        <source>Início</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Fim</source>
        <translation>Fin</translation>
    </message>
    <message>
        <source>Motivo</source>
        <translation>Motivo</translation>
    </message>
    <message>
        <source>Armazenado</source>
        <translation>Almacenado</translation>
    </message>
    <message>
        <source>Recalculado</source>
        <translation>Recalculado</translation>
    </message>
    <message>
        <source>confere</source>
        <translation>concuerda</translation>
    </message>
    <message>
        <source>Os resultados armazenados conferem com o histórico de níveis.</source>
        <translation>Los resultados almacenados concuerdan con el historial de niveles.</translation>
    </message>
    <message>
        <source>Os resultados armazenados divergem do histórico de níveis:</source>
        <translation>Los resultados almacenados no concuerdan con el historial de niveles:</translation>
    </message>
    <message>
        <source>sem valor (%1)</source>
        <translation>sin valor (%1)</translation>
    </message>
    <message>
        <source>%1: armazenado %2, recalculado %3</source>
        <translation>%1: almacenado %2, recalculado %3</translation>
    </message>
    <message>
        <source>Arquivo de trechos excluídos ilegível: %1</source>
        <translation>Archivo de tramos excluidos ilegible: %1</translation>
    </message>
    <message>
        <source>Trechos excluídos</source>
        <translation>Tramos excluidos</translation>
    </message>
    <message>
        <source>Não foi possível salvar os trechos excluídos: %1</source>
        <translation>No se pudieron guardar los tramos excluidos: %1</translation>
    </message>
    <message>
        <source>%1 amostras contadas, %2 excluídas</source>
        <translation>%1 muestras contadas, %2 excluidas</translation>
    </message>
    <message>
        <source>Informe o motivo da exclusão.</source>
        <translation>Indique el motivo de la exclusión.</translation>
    </message>
    <message>
        <source>O início do trecho é posterior ao fim.</source>
        <translation>El inicio del tramo es posterior al fin.</translation>
    </message>
    <message>
        <source>Nenhuma amostra da medição está neste trecho.</source>
        <translation>Ninguna muestra de la medición está en este tramo.</translation>
    </message>
    <message>
        <source>diverge (%1)</source>
        <translation>no concuerda (%1)</translation>
    </message>
    <message>
        <source>Exportar CSV</source>
        <translation>Exportar CSV</translation>
    </message>
    <message>
        <source>O caractere &quot;;&quot; não é aceito: ele separa os campos do arquivo da medição.</source>
        <translation>El carácter &quot;;&quot; no se acepta: separa los campos del archivo de la medición.</translation>
    </message>
    <message>
        <source>Relatório salvo em %1</source>
        <translation>Informe guardado en %1</translation>
    </message>
    <message>
        <source>CSV para planilhas com vírgula decimal (*.csv)</source>
        <translation>CSV para hojas de cálculo con coma decimal (*.csv)</translation>
    </message>
    <message>
        <source>CSV padrão, separado por vírgulas (*.csv)</source>
        <translation>CSV estándar, separado por comas (*.csv)</translation>
    </message>
    <message>
        <source>Não foi possível salvar %1: %2</source>
        <translation>No se pudo guardar %1: %2</translation>
    </message>
    <message>
        <source>CSV salvo em %1</source>
        <translation>CSV guardado en %1</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo da medição.</source>
        <translation>No se pudo escribir el archivo de la medición.</translation>
    </message>
</context>
<context>
    <name>Perfil</name>
    <message>
        <source>Cadastro de Perfil</source>
        <translation>Registro de Perfil</translation>
    </message>
    <message>
        <source>Empresa Avaliadora:</source>
        <translation>Empresa Evaluadora:</translation>
    </message>
    <message>
        <source>Responsável 1:</source>
        <translation>Responsable 1:</translation>
    </message>
    <message>
        <source>Responsável 2:</source>
        <translation>Responsable 2:</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Não foi possível salvar o perfil.</source>
        <translation>No fue posible guardar el perfil.</translation>
    </message>
    <message>
        <source>O caractere &quot;;&quot; não é aceito: ele separa os campos do perfil.</source>
        <translation>El carácter &quot;;&quot; no se acepta: separa los campos del perfil.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Selecione o Idioma</source>
        <translation>Seleccionar Idioma</translation>
    </message>
    <message>
        <source>Idioma:</source>
        <translation>Idioma:</translation>
    </message>
    <message>
        <source>Não foi possível salvar a escolha do idioma.</source>
        <translation>No fue posible guardar la elección del idioma.</translation>
    </message>
    <message>
        <source>Destino do Relatório - PDF</source>
        <translation>Destino del Informe - PDF</translation>
    </message>
    <message>
        <source>Gerar Relatório</source>
        <translation>Generar Informe</translation>
    </message>
    <message>
        <source>Erro ao gerar relatório</source>
        <translation>Error al generar el informe</translation>
    </message>
    <message>
        <source>Histórico de Nível Sonoro - NHO-01</source>
        <translation>Historial de Nivel Sonoro - NHO-01</translation>
    </message>
    <message>
        <source>Histórico de Nível Sonoro - NR-15</source>
        <translation>Historial de Nivel Sonoro - NR-15</translation>
    </message>
    <message>
        <source>Histórico de Nível Sonoro - Usuário</source>
        <translation>Historial de Nivel Sonoro - Usuario</translation>
    </message>
    <message>
        <source>Histograma - NHO-01</source>
        <translation>Histograma - NHO-01</translation>
    </message>
    <message>
        <source>Histograma - NR-15</source>
        <translation>Histograma - NR-15</translation>
    </message>
    <message>
        <source>Histograma - Usuário</source>
        <translation>Histograma - Usuario</translation>
    </message>
    <message>
        <source>Nivel de Ruído Médio em Filtro de Oitava - NHO-01</source>
        <translation>Nivel de Ruido Medio en Filtro de Octava - NHO-01</translation>
    </message>
    <message>
        <source>Nivel de Ruído Médio em Filtro de Oitava - NR-15</source>
        <translation>Nivel de Ruido Medio en Filtro de Octava - NR-15</translation>
    </message>
    <message>
        <source>Nivel de Ruído Médio em Filtro de Oitava - Usuário</source>
        <translation>Nivel de Ruido Medio en Filtro de Octava - Usuario</translation>
    </message>
    <message>
        <source>Relatório Dosímetro de Ruído - NVX - 2200 -  </source>
        <translation>Informe Dosímetro de Ruido - NVX - 2200 -  </translation>
    </message>
    <message>
        <source>Identificação: </source>
        <translation>Identificación: </translation>
    </message>
    <message>
        <source>Empresa Avaliadora: </source>
        <translation>Empresa Evaluadora: </translation>
    </message>
    <message>
        <source>ID Medição: </source>
        <translation>ID Medición: </translation>
    </message>
    <message>
        <source>Responsável Técnico: </source>
        <translation>Responsable Técnico: </translation>
    </message>
    <message>
        <source>Data da Medição: </source>
        <translation>Fecha de la Medición: </translation>
    </message>
    <message>
        <source>Empresa Avaliada: </source>
        <translation>Empresa Evaluada: </translation>
    </message>
    <message>
        <source>Inicio da Medição: </source>
        <translation>Inicio de la Medición: </translation>
    </message>
    <message>
        <source>Funcionário Avaliado: </source>
        <translation>Empleado Evaluado: </translation>
    </message>
    <message>
        <source>Fim da Medição: </source>
        <translation>Fin de la Medición: </translation>
    </message>
    <message>
        <source>Setor: </source>
        <translation>Sector: </translation>
    </message>
    <message>
        <source>Duração da Medição: </source>
        <translation>Duración de la Medición: </translation>
    </message>
    <message>
        <source>Jornada de Trabalho: </source>
        <translation>Jornada de Trabajo: </translation>
    </message>
    <message>
        <source>Tempo Pausado (min): </source>
        <translation>Tiempo en Pausa (min): </translation>
    </message>
    <message>
        <source>Calibração Inicial: </source>
        <translation>Calibración Inicial: </translation>
    </message>
    <message>
        <source>Calibração Inicial: --</source>
        <translation>Calibración Inicial: --</translation>
    </message>
    <message>
        <source>Intervalo de Amostragem (min): </source>
        <translation>Intervalo de Muestreo (min): </translation>
    </message>
    <message>
        <source>Calibração Final: </source>
        <translation>Calibración Final: </translation>
    </message>
    <message>
        <source>Calibração Final: --</source>
        <translation>Calibración Final: --</translation>
    </message>
    <message>
        <source>Gráficos</source>
        <translation>Gráficos</translation>
    </message>
    <message>
        <source>Observações:</source>
        <translation>Observaciones:</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Configuração:</source>
        <translation>Configuración:</translation>
    </message>
    <message>
        <source>Dados:</source>
        <translation>Datos:</translation>
    </message>
    <message>
        <source>Lento(S)</source>
        <translation>Lento(S)</translation>
    </message>
    <message>
        <source>Rápida(F)</source>
        <translation>Rápida(F)</translation>
    </message>
    <message>
        <source>Rápida (F)</source>
        <translation>Rápida (F)</translation>
    </message>
    <message>
        <source>Lento (S)</source>
        <translation>Lento (S)</translation>
    </message>
    <message>
        <source>Impulso(I)</source>
        <translation>Impulso(I)</translation>
    </message>
    <message>
        <source>Impulso (I)</source>
        <translation>Impulso (I)</translation>
    </message>
    <message>
        <source>Ponderação Temporal:</source>
        <translation>Ponderación Temporal:</translation>
    </message>
    <message>
        <source>Ponderação em Frequência:</source>
        <translation>Ponderación en Frecuencia:</translation>
    </message>
    <message>
        <source>Nível Limiar:</source>
        <translation>Nivel Umbral:</translation>
    </message>
    <message>
        <source>Nível de Critério:</source>
        <translation>Nivel de Criterio:</translation>
    </message>
    <message>
        <source>Taxa de Troca:</source>
        <translation>Tasa de Intercambio:</translation>
    </message>
    <message>
        <source>Excedência:</source>
        <translation>Excedencia:</translation>
    </message>
    <message>
        <source>Resultados:</source>
        <translation>Resultados:</translation>
    </message>
    <message>
        <source>Dose [%]:</source>
        <translation>Dosis [%]:</translation>
    </message>
    <message>
        <source>Dose Projetada [%]:</source>
        <translation>Dosis Proyectada [%]:</translation>
    </message>
    <message>
        <source>Contador excedência:</source>
        <translation>Contador excedencia:</translation>
    </message>
    <message>
        <source>Contador Excedência:</source>
        <translation>Contador Excedencia:</translation>
    </message>
    <message>
        <source>Tempo de excedência:</source>
        <translation>Tiempo de excedencia:</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Tiempo</translation>
    </message>
    <message>
        <source>Tabela</source>
        <translation>Tabla</translation>
    </message>
    <message>
        <source>nenhuma amostra contada</source>
        <translation>ninguna muestra contada</translation>
    </message>
    <message>
        <source>dose zero</source>
        <translation>dosis cero</translation>
    </message>
    <message>
        <source>intervalo de amostragem ilegível: &quot;%1&quot;</source>
        <translation>intervalo de muestreo ilegible: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>jornada de trabalho ilegível: &quot;%1&quot;</source>
        <translation>jornada laboral ilegible: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>nível de critério ilegível: &quot;%1&quot;</source>
        <translation>nivel de criterio ilegible: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>taxa de troca ilegível: &quot;%1&quot;</source>
        <translation>tasa de intercambio ilegible: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>nível limiar ilegível: &quot;%1&quot;</source>
        <translation>nivel umbral ilegible: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>nível ilegível na amostra %1</source>
        <translation>nivel ilegible en la muestra de las %1</translation>
    </message>
    <message>
        <source>Resultados Recalculados</source>
        <translation>Resultados Recalculados</translation>
    </message>
    <message>
        <source>Os trechos excluídos não puderam ser lidos: </source>
        <translation>No se pudieron leer los tramos excluidos: </translation>
    </message>
    <message>
        <source>Trechos excluídos:</source>
        <translation>Tramos excluidos:</translation>
    </message>
    <message>
        <source>Tempo contado (min): </source>
        <translation>Tiempo contado (min): </translation>
    </message>
    <message>
        <source>Amostras excluídas: %1    Amostras contadas: %2</source>
        <translation>Muestras excluidas: %1    Muestras contadas: %2</translation>
    </message>
    <message>
        <source>Os resultados do instrumento, na página 1, não são alterados.</source>
        <translation>Los resultados del instrumento, en la página 1, no se modifican.</translation>
    </message>
    <message>
        <source>Recalculado (trechos excluídos):</source>
        <translation>Recalculado (tramos excluidos):</translation>
    </message>
    <message>
        <source>-- sem valor: </source>
        <translation>-- sin valor: </translation>
    </message>
    <message>
        <source>(continua na página seguinte)</source>
        <translation>(continúa en la página siguiente)</translation>
    </message>
    <message>
        <source>Trechos excluídos (continuação):</source>
        <translation>Tramos excluidos (continuación):</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Página %1 de %2</translation>
    </message>
    <message>
        <source>Relatório gerado em %1</source>
        <translation>Informe generado el %1</translation>
    </message>
    <message>
        <source>Nenhum visualizador de PDF pôde ser aberto. O relatório foi salvo em:
%1</source>
        <translation>No se pudo abrir ningún visor de PDF. El informe se guardó en:
%1</translation>
    </message>
    <message>
        <source>dd/MM/yyyy</source>
        <extracomment>The date as QDate::toString writes it: MM/dd/yyyy in English.</extracomment>
        <translation>dd/MM/yyyy</translation>
    </message>
    <message>
        <source>,</source>
        <extracomment>The decimal mark of numbers: &quot;,&quot; in Portuguese and Spanish, &quot;.&quot; in English.</extracomment>
        <translation>,</translation>
    </message>
</context>
<context>
    <name>sobre</name>
    <message>
        <source>Sobre</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>NVX - 2200</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audiodosímetro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IEC 61260-1:2014</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IEC 61252:2002</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IEC 60651:1979</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ANSI S1.25:1991 R7</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NHO 01:2011</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NR-15</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tervanis Instrumentos de Medição Ltda</source>
        <translation>Tervanis Instrumentos de Medición Ltda</translation>
    </message>
    <message>
        <source>Software de gestão do Dosímetro - Versão 6.0v</source>
        <translation>Software de gestión del Dosímetro - Versión 6.0v</translation>
    </message>
</context>
</TS>
